"""The blur runs without the GIL: two Python threads blur at once."""
import threading
import time

import numpy as np

import quorblend
from reference import blurred, random_picture


def test_a_short_blur_started_during_a_long_one_ends_first():
    # While thread A is inside one long blur, thread B starts a blur of a sixteenth of the work
    # and must finish before A does. Were the GIL held during a blur, B could not even start
    # before A's call returned, whatever the machine's load.
    large = random_picture((4096, 4096, 4), seed=3)
    small = large[:256].copy()
    start = time.perf_counter()
    quorblend.box_blur_inplace(small, 5)
    small_seconds = time.perf_counter() - start

    a_inside = threading.Event()
    ends = {}

    def a():
        a_inside.set()
        quorblend.box_blur_inplace(large, 5)
        ends["a"] = time.perf_counter()

    def b():
        a_inside.wait()
        time.sleep(small_seconds)  # A is inside its call by now
        quorblend.box_blur_inplace(small, 5)
        ends["b"] = time.perf_counter()

    threads = [threading.Thread(target=a), threading.Thread(target=b)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert ends["b"] < ends["a"], "the second blur waited for the first: the GIL was held"


def test_threads_blurring_at_once_each_get_their_own_bytes():
    pictures = [random_picture((300, 500, c), seed=c) for c in (1, 3, 4, 3)]
    expected = [blurred(p, 7, 4) for p in pictures]
    results = [None] * len(pictures)

    def blur(i):
        for _ in range(5):
            results[i] = quorblend.box_blur(pictures[i], rx=7, ry=4, threads=1 + i % 2)

    threads = [threading.Thread(target=blur, args=(i,)) for i in range(len(pictures))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for result, want in zip(results, expected):
        np.testing.assert_array_equal(result, want)
