# SPDX-License-Identifier: LGPL-2.1-or-later
from typing import Final

from _typeshed import ReadableBuffer, WriteableBuffer

MIN_RADIUS: Final[int]
MAX_RADIUS: Final[int]

def blur(
    image: ReadableBuffer,
    radius: int,
    rx: int | None,
    ry: int | None,
    threads: int,
    out: WriteableBuffer | None,
    in_place: bool,
) -> object: ...
def raise_for_status(status: int) -> None: ...
def version_string() -> str: ...
