# SPDX-License-Identifier: LGPL-2.1-or-later
from typing import Final, TypeVar, overload

import numpy as np
import numpy.typing as npt
from _typeshed import ReadableBuffer, WriteableBuffer
from PIL import Image as _PillowImage

__version__: Final[str]
MIN_RADIUS: Final[int]
MAX_RADIUS: Final[int]

_Out = TypeVar("_Out", bound=npt.NDArray[np.uint8] | WriteableBuffer)
_Pillow = TypeVar("_Pillow", bound=_PillowImage.Image)

@overload
def box_blur(
    image: npt.NDArray[np.uint8] | ReadableBuffer,
    radius: int = ...,
    *,
    rx: int | None = ...,
    ry: int | None = ...,
    threads: int = ...,
    out: None = ...,
) -> npt.NDArray[np.uint8]: ...
@overload
def box_blur(
    image: npt.NDArray[np.uint8] | ReadableBuffer,
    radius: int = ...,
    *,
    rx: int | None = ...,
    ry: int | None = ...,
    threads: int = ...,
    out: _Out,
) -> _Out: ...
@overload
def box_blur(
    image: _Pillow,
    radius: int = ...,
    *,
    rx: int | None = ...,
    ry: int | None = ...,
    threads: int = ...,
    out: None = ...,
) -> _Pillow: ...
def box_blur_inplace(
    image: npt.NDArray[np.uint8] | WriteableBuffer | _PillowImage.Image,
    radius: int = ...,
    *,
    rx: int | None = ...,
    ry: int | None = ...,
    threads: int = ...,
) -> None: ...
