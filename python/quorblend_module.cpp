// SPDX-License-Identifier: LGPL-2.1-or-later
// The compiled part of the Python package quorblend (python/quorblend/__init__.py): the box blur
// of <quorblend/quorblend.h> on any object with the buffer protocol that holds a picture of
// uint8 values of shape (H, W) or (H, W, C), C being 1, 3 or 4, with the bytes of each pixel
// side by side and the pixels of a row side by side (rows at any distance, either way round).
// Every argument is checked before a byte is written, and the copy and the blur run without
// the GIL.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <quorblend/quorblend.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace py = pybind11;

namespace {

// A Py_buffer held for the length of one call.
class Buffer {
  public:
    Buffer() = default;
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    ~Buffer() {
        if (held_) {
            PyBuffer_Release(&view_);
        }
    }

    // False, with no Python error left set, when the object gives no such buffer.
    bool Get(py::handle object) {
        if (PyObject_GetBuffer(object.ptr(), &view_, PyBUF_RECORDS_RO) != 0) {
            PyErr_Clear();
            return false;
        }
        held_ = true;
        return true;
    }
    const Py_buffer& view() const { return view_; }

  private:
    Py_buffer view_{};
    bool held_ = false;
};

// A picture in memory, in the logical order of its array: element (y, x, c) lies at
// data + y * rowStride + x * pixelStride + c * channelStride. A size of 1 has the stride a
// packed array would have, so that two views of the same bytes compare equal.
struct Picture {
    std::uint8_t* data = nullptr;
    Py_ssize_t height = 0;
    Py_ssize_t width = 0;
    Py_ssize_t channels = 1;
    Py_ssize_t rowStride = 0;
    Py_ssize_t pixelStride = 1;
    Py_ssize_t channelStride = 1;
    int ndim = 2;
    bool readonly = false;

    bool Empty() const { return height == 0 || width == 0; }
    Py_ssize_t RowBytes() const { return width * channels; }
    // The lowest byte the picture occupies, and how many bytes from there to its highest.
    std::uint8_t* Lowest() const {
        return data + Low(height, rowStride) + Low(width, pixelStride) +
               Low(channels, channelStride);
    }
    Py_ssize_t Extent() const {
        return High(height, rowStride) + High(width, pixelStride) + High(channels, channelStride) -
               Low(height, rowStride) - Low(width, pixelStride) - Low(channels, channelStride) + 1;
    }
    // Each pixel's bytes in their order, the pixels of a row in theirs.
    bool Forward() const { return pixelStride == channels && channelStride == 1; }
    bool SameLayout(const Picture& other) const {
        return data == other.data && rowStride == other.rowStride &&
               pixelStride == other.pixelStride && channelStride == other.channelStride;
    }

  private:
    static Py_ssize_t Low(Py_ssize_t n, Py_ssize_t stride) {
        return stride < 0 ? (n - 1) * stride : 0;
    }
    static Py_ssize_t High(Py_ssize_t n, Py_ssize_t stride) {
        return stride > 0 ? (n - 1) * stride : 0;
    }
};

std::string Repr(py::handle object) {
    return py::repr(object).cast<std::string>();
}

std::string TypeName(py::handle object) {
    return Py_TYPE(object.ptr())->tp_name;
}

std::string ShapeText(const Py_buffer& view) {
    std::string text = "(";
    for (int i = 0; i < view.ndim; ++i) {
        text += (i ? ", " : "") + std::to_string(view.shape[i]);
    }
    return text + (view.ndim == 1 ? ",)" : ")");
}

[[noreturn]] void WrongType(py::handle object, const char* name) {
    // A numpy array names its dtype; any other object its type.
    if (py::hasattr(object, "dtype")) {
        throw py::type_error(std::string(name) + " must have dtype uint8, not " +
                             py::str(object.attr("dtype")).cast<std::string>());
    }
    throw py::type_error(std::string(name) +
                         " must be a uint8 array (a numpy.ndarray or another object with the "
                         "buffer protocol), not " +
                         TypeName(object));
}

// The picture that `object` holds, or a TypeError or ValueError that says what is wrong.
Picture Describe(py::handle object, const Buffer& buffer, const char* name) {
    const Py_buffer& view = buffer.view();
    const char* format = view.format != nullptr ? view.format : "B";
    if (format[0] != '\0' && std::strchr("@=<>!", format[0]) != nullptr) {
        ++format;
    }
    if (std::strcmp(format, "B") != 0 || view.itemsize != 1) {
        if (py::hasattr(object, "dtype")) {
            WrongType(object, name);
        }
        throw py::type_error(std::string(name) +
                             " must hold uint8 values (buffer format 'B'), not "
                             "format '" +
                             (view.format != nullptr ? view.format : "B") + "'");
    }
    if (!(view.ndim == 2 ||
          (view.ndim == 3 && (view.shape[2] == 1 || view.shape[2] == 3 || view.shape[2] == 4)))) {
        throw py::value_error(std::string(name) +
                              " must have shape (H, W), (H, W, 1), (H, W, 3) or (H, W, 4), not " +
                              ShapeText(view));
    }
    Picture picture;
    picture.data = static_cast<std::uint8_t*>(view.buf);
    picture.ndim = view.ndim;
    picture.readonly = view.readonly != 0;
    picture.height = view.shape[0];
    picture.width = view.shape[1];
    picture.channels = view.ndim == 3 ? view.shape[2] : 1;
    const Py_ssize_t rowBytes = picture.RowBytes();
    // Without strides the buffer is a packed C array.
    Py_ssize_t strides[3] = {rowBytes, picture.channels, 1};
    if (view.strides != nullptr) {
        for (int i = 0; i < view.ndim; ++i) {
            strides[i] = view.strides[i];
        }
    }
    picture.rowStride = picture.height > 1 ? strides[0] : rowBytes;
    picture.pixelStride = picture.width > 1 ? strides[1] : picture.channels;
    picture.channelStride = picture.channels > 1 ? strides[2] : 1;
    if (picture.Empty()) {
        return picture;
    }
    const auto abs = [](Py_ssize_t v) { return v < 0 ? -v : v; };
    if (abs(picture.channelStride) != 1 || abs(picture.pixelStride) != picture.channels ||
        abs(picture.rowStride) < rowBytes) {
        std::string text = "(";
        for (int i = 0; i < view.ndim; ++i) {
            text += (i ? ", " : "") + std::to_string(strides[i]);
        }
        throw py::value_error(std::string(name) +
                              "'s pixels must lie side by side within each row, each pixel's "
                              "bytes together, and its rows must not overlap (its strides are " +
                              text + ")); numpy.ascontiguousarray(" + name + ") gives such a copy");
    }
    if (rowBytes > INT_MAX || picture.height > INT_MAX || abs(picture.rowStride) > INT_MAX) {
        throw py::value_error(std::string(name) + " is too large for the blur: a row of " +
                              std::to_string(rowBytes) + " bytes, " +
                              std::to_string(picture.height) + " rows, " +
                              std::to_string(abs(picture.rowStride)) +
                              " bytes from row to row (each at most 2**31 - 1)");
    }
    return picture;
}

long long Integer(py::handle value, const char* name) {
    if (PyBool_Check(value.ptr()) || !PyIndex_Check(value.ptr())) {
        throw py::type_error(std::string(name) + " must be an int, not " + TypeName(value));
    }
    const py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
    if (!index) {
        throw py::error_already_set();
    }
    int overflow = 0;
    const long long result = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
    if (overflow != 0) {
        return overflow > 0 ? LLONG_MAX : LLONG_MIN;
    }
    return result;
}

int Radius(py::handle value, const char* name) {
    const long long radius = Integer(value, name);
    if (radius < QUORBLEND_MIN_RADIUS || radius > QUORBLEND_MAX_RADIUS) {
        throw py::value_error(std::string(name) + " must be from " +
                              std::to_string(QUORBLEND_MIN_RADIUS) + " to " +
                              std::to_string(QUORBLEND_MAX_RADIUS) + ", not " + Repr(value));
    }
    return static_cast<int>(radius);
}

int Threads(py::handle value) {
    const long long threads = Integer(value, "threads");
    if (threads < 0) {
        throw py::value_error("threads must be 0 (as many as the processor runs) or more, not " +
                              Repr(value));
    }
    return threads > INT_MAX ? INT_MAX : static_cast<int>(threads);
}

// Element by element from one picture to another of the same shape, row by row where both
// are forward.
void Copy(const Picture& from, const Picture& to) {
    for (Py_ssize_t y = 0; y < from.height; ++y) {
        const std::uint8_t* source = from.data + y * from.rowStride;
        std::uint8_t* target = to.data + y * to.rowStride;
        if (from.Forward() && to.Forward()) {
            std::memcpy(target, source, static_cast<std::size_t>(from.RowBytes()));
            continue;
        }
        for (Py_ssize_t x = 0; x < from.width; ++x) {
            for (Py_ssize_t c = 0; c < from.channels; ++c) {
                target[x * to.pixelStride + c * to.channelStride] =
                    source[x * from.pixelStride + c * from.channelStride];
            }
        }
    }
}

// A packed picture of the given shape over `pixels`.
Picture Packed(std::uint8_t* pixels, const Picture& shape) {
    Picture picture = shape;
    picture.data = pixels;
    picture.rowStride = shape.RowBytes();
    picture.pixelStride = shape.channels;
    picture.channelStride = 1;
    picture.readonly = false;
    return picture;
}

// The library's status as a Python exception: arguments it refused as ValueError (they were
// checked here first, so this is not expected), memory or threads it could not have as
// MemoryError.
void RaiseFor(int status) {
    if (status == QUORBLEND_OK) {
        return;
    }
    const char* text = quorblend_status_text(status);
    if (status == QUORBLEND_ERROR_NO_RESOURCES) {
        PyErr_SetString(PyExc_MemoryError, text);
    } else if (status > QUORBLEND_OK && status < QUORBLEND_ERROR_NO_RESOURCES) {
        PyErr_SetString(PyExc_ValueError, text);
    } else {
        PyErr_SetString(PyExc_RuntimeError, text);
    }
    throw py::error_already_set();
}

// The blur of the picture in memory: rows from its lowest byte on, the distance between them
// taken as positive. The mean over a box centred on each pixel is the same whichever way round
// the rows, the pixels of a row or the bytes of a pixel lie, so this is the blur of the array.
int BlurInMemory(const Picture& picture, int radiusX, int radiusY, int threads) {
    if (picture.Empty()) {
        return QUORBLEND_OK;
    }
    const Py_ssize_t stride = picture.rowStride < 0 ? -picture.rowStride : picture.rowStride;
    const quorblend_image image{picture.Lowest(), static_cast<int>(picture.width),
                                static_cast<int>(picture.height), static_cast<int>(stride),
                                static_cast<int>(picture.channels)};
    return threads == 1 ? quorblend_box_blur(image, radiusX, radiusY)
                        : quorblend_box_blur_on_threads(image, radiusX, radiusY, threads);
}

bool Overlap(const Picture& a, const Picture& b) {
    const std::uint8_t* aLow = a.Lowest();
    const std::uint8_t* bLow = b.Lowest();
    return aLow < bLow + b.Extent() && bLow < aLow + a.Extent();
}

// box_blur's work once __init__.py has dealt with Pillow's images: `image` blurred into `out`
// (None: a new numpy array), or into itself when `inPlace`. Returns the array written, or None
// in place.
py::object Blur(py::handle imageObject, py::handle radiusObject, py::handle rxObject,
                py::handle ryObject, py::handle threadsObject, py::handle outObject, bool inPlace) {
    Buffer imageBuffer;
    if (!imageBuffer.Get(imageObject)) {
        WrongType(imageObject, "image");
    }
    const Picture image = Describe(imageObject, imageBuffer, "image");
    if (inPlace && image.readonly) {
        throw py::value_error("image is read-only, so it cannot be blurred in place");
    }
    const int radius = Radius(radiusObject, "radius");
    const int rx = rxObject.is_none() ? radius : Radius(rxObject, "rx");
    const int ry = ryObject.is_none() ? radius : Radius(ryObject, "ry");
    const int threads = Threads(threadsObject);

    Buffer outBuffer;
    Picture out;
    py::object result = py::none();
    if (inPlace) {
        out = image;
    } else if (!outObject.is_none()) {
        if (!outBuffer.Get(outObject)) {
            WrongType(outObject, "out");
        }
        out = Describe(outObject, outBuffer, "out");
        const Py_buffer& a = imageBuffer.view();
        const Py_buffer& b = outBuffer.view();
        if (a.ndim != b.ndim || std::memcmp(a.shape, b.shape, sizeof(Py_ssize_t) * a.ndim) != 0) {
            throw py::value_error("out must have the shape of image, " + ShapeText(a) + ", not " +
                                  ShapeText(b));
        }
        if (out.readonly) {
            throw py::value_error("out is read-only");
        }
        result = py::reinterpret_borrow<py::object>(outObject);
    } else {
        std::vector<Py_ssize_t> shape{image.height, image.width};
        if (image.ndim == 3) {
            shape.push_back(image.channels);
        }
        py::array_t<std::uint8_t> array(shape);
        out = Packed(array.mutable_data(), image);
        result = std::move(array);
    }

    int status = QUORBLEND_OK;
    if (!image.Empty()) {
        const bool same = inPlace || out.SameLayout(image);
        // An out that shares bytes with image in another layout gets image through a copy.
        std::vector<std::uint8_t> between;
        if (!same && Overlap(image, out)) {
            between.resize(static_cast<std::size_t>(image.height * image.RowBytes()));
        }
        py::gil_scoped_release release;
        if (!between.empty()) {
            const Picture middle = Packed(between.data(), image);
            Copy(image, middle);
            Copy(middle, out);
        } else if (!same) {
            Copy(image, out);
        }
        status = BlurInMemory(out, rx, ry, threads);
    }
    RaiseFor(status);
    return result;
}

}  // namespace

PYBIND11_MODULE(_quorblend, module) {
    module.doc() = "The compiled part of quorblend; use the functions of the package itself.";
    module.def("blur", &Blur, py::arg("image"), py::arg("radius"), py::arg("rx"), py::arg("ry"),
               py::arg("threads"), py::arg("out"), py::arg("in_place"),
               "The blur behind quorblend.box_blur and quorblend.box_blur_inplace.");
    module.def("raise_for_status", &RaiseFor, py::arg("status"),
               "Raises the exception that a status of the library stands for (none for 0).");
    module.def(
        "version_string", [] { return std::string(quorblend_version_string()); },
        "The version of the library that runs, as \"major.minor.patch\".");
    module.attr("MIN_RADIUS") = QUORBLEND_MIN_RADIUS;
    module.attr("MAX_RADIUS") = QUORBLEND_MAX_RADIUS;
}
