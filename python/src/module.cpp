// kelifft._kelifft: FFT and IFFT for numpy arrays, on the host core. The
// package's __init__.py binds the error classes and the converter for
// arguments that are not yet contiguous float64 arrays, then exports these
// two functions as they are: a call of 8 values costs little beyond the
// module's own work.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "host/host_abi.h"
#include "hostcore/length_limit.h"
#include "hostcore/messages.h"
#include "python/src/result_blocks.h"
#include "python/src/session.h"

namespace py = pybind11;

namespace kelipy {

namespace {

// Set once by _bind and kept for the life of the process (never released:
// the interpreter may be gone when static destructors run).
struct Bound {
  PyObject *convert = nullptr;        // _as_float64(x, name): TypeError for a lossy dtype
  PyObject *module_error = nullptr;   // ModuleError(text, status)
  PyObject *shape_error = nullptr;    // ModuleShapeError(text, status): also a ValueError
  PyObject *overflow = nullptr;       // OverflowWarning
};
Bound g_bound;

using Array = py::array_t<double, py::array::c_style>;

[[noreturn]] void raise(PyObject *type, const std::string &text, py::object status) {
  const py::object error = py::reinterpret_borrow<py::object>(type)(text, status);
  PyErr_SetObject(type, error.ptr());
  throw py::error_already_set();
}

[[noreturn]] void value_error(const std::string &text) { throw py::value_error(text); }

std::string shape_text(const py::array &a) {
  std::string text = "(";
  for (py::ssize_t i = 0; i < a.ndim(); ++i)
    text += (i > 0 ? ", " : "") + std::to_string(a.shape(i));
  return text + (a.ndim() == 1 ? ",)" : ")");
}

// Whether the module may read the array's values as doubles: numpy lets a
// buffer hold them off their alignment, which the module's loads do not allow.
bool aligned(const py::array &a) { return (a.flags() & py::detail::npy_api::NPY_ARRAY_ALIGNED_) != 0; }

// The argument as an aligned C-contiguous float64 array: x itself when it is
// one (no copy), else what the package's converter makes of it.
Array float64_array(py::handle x, const char *name) {
  if (Array::check_(x)) {
    Array a = py::reinterpret_borrow<Array>(x);
    if (aligned(a)) return a;
  }
  if (g_bound.convert == nullptr) throw py::import_error("kelifft._kelifft is used without the kelifft package");
  Array a = py::reinterpret_borrow<py::object>(g_bound.convert)(x, name).cast<Array>();
  if (!aligned(a)) throw py::type_error(std::string(name) + ": the converter returned values off their alignment");
  return a;
}

bool all_finite(const double *values, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    if (!std::isfinite(values[i])) return false;
  return true;
}

// Runs the call without the interpreter's lock and turns every failure into
// the Python error the package documents.
Outcome run(const CallWords &words, const double *values, int32_t rows, int32_t cols) {
  Outcome out;
  {
    py::gil_scoped_release unlocked;
    out = run_function(words, values, rows, cols);
  }
  switch (out.kind) {
    case Outcome::kDone:
      break;
    case Outcome::kRefused:
      raise(out.status == KELI_STATUS_SHAPE || out.status == KELI_STATUS_NO_DATA ? g_bound.shape_error
                                                                                : g_bound.module_error,
            out.text, py::int_(out.status));
    case Outcome::kLoad:
    case Outcome::kMisbehaved:
      raise(g_bound.module_error, out.text.empty() ? std::string(words.name) + " failed" : out.text,
            py::none());
  }
  return out;
}

// The module's result block as a new array of `shape`; the array owns the block.
py::array adopt(Outcome &out, std::initializer_list<py::ssize_t> shape) {
  double *values = out.values;
  out.values = nullptr;
  if (values == nullptr) return Array(std::vector<py::ssize_t>(shape));
  py::capsule owner = out.pooled ? py::capsule(values, [](void *block) { give_result_block(block, true); })
                                 : py::capsule(values, [](void *block) { give_result_block(block, false); });
  return Array(std::vector<py::ssize_t>(shape), values, owner);
}

// A finite input whose result is not finite: the OverflowWarning, which the
// warnings filter may turn into an error (raised from here).
void warn_if_overflowed(const char *name, const py::array &input, const py::array &result, std::size_t n) {
  const auto *y = static_cast<const double *>(result.data());
  if (all_finite(y, static_cast<std::size_t>(result.size()))) return;
  const auto *x = static_cast<const double *>(input.data());
  const auto count = static_cast<std::size_t>(input.size());
  if (!all_finite(x, count)) return;
  double largest = 0.0;
  for (std::size_t i = 0; i < count; ++i) largest = std::fmax(largest, std::fabs(x[i]));
  const std::string text = hostcore::overflow_sentence(name, largest, n);
  if (PyErr_WarnEx(g_bound.overflow, text.c_str(), 1) != 0) throw py::error_already_set();
}

py::array fft(py::handle x_object) {
  const Array x = float64_array(x_object, "FFT");
  if (x.ndim() != 1)
    value_error("FFT needs a one-dimensional array of real values, not an array of shape " + shape_text(x));
  const auto n = static_cast<std::size_t>(x.shape(0));
  const std::string refusal = hostcore::length_refusal(n);
  if (!refusal.empty()) value_error(refusal);

  CallWords words;
  words.name = "FFT";
  words.length = n;
  Outcome out = run(words, n == 0 ? nullptr : x.data(), static_cast<int32_t>(n), 1);
  const auto rows = static_cast<py::ssize_t>(out.rows);
  const bool shaped = out.rows == static_cast<int32_t>(n / 2 + 1) && out.cols == 2;
  py::array S = adopt(out, {rows, out.cols});
  if (!shaped) {
    raise(g_bound.module_error,
          "FFT: the module returned a " + std::to_string(rows) + "x" + std::to_string(S.shape(1)) +
              " matrix for " + std::to_string(n) + " values, not " + std::to_string(n / 2 + 1) + "x2",
          py::none());
  }
  warn_if_overflowed("FFT", x, S, n);
  return S;
}

// The n of IFFT(S, n): a whole number of at least 1 (an int or a numpy integer).
std::size_t length_argument(py::handle n) {
  if (PyBool_Check(n.ptr()) || PyIndex_Check(n.ptr()) == 0)
    throw py::type_error("IFFT(S, n) needs the length n as an integer, not " +
                         std::string(py::str(py::type::handle_of(n).attr("__name__"))));
  const py::int_ value = py::reinterpret_steal<py::int_>(PyNumber_Index(n.ptr()));
  if (!value) throw py::error_already_set();
  const long long wanted = PyLong_AsLongLong(value.ptr());
  if (wanted == -1 && PyErr_Occurred() != nullptr) {
    PyErr_Clear();
    value_error("IFFT(S, n) needs a length n the module can make, not " + py::str(value.ptr()).cast<std::string>());
  }
  if (wanted < 1) value_error("IFFT(S, n) needs the length n as a whole number of at least 1, not " +
                              std::to_string(wanted));
  return static_cast<std::size_t>(wanted);
}

py::array ifft(py::handle S_object, py::handle n_object) {
  const bool length_given = !n_object.is_none();
  const std::size_t wanted = length_given ? length_argument(n_object) : 0;
  const Array S = float64_array(S_object, "IFFT");
  if (S.ndim() != 2 || S.shape(1) != 2) {
    value_error("IFFT needs a half spectrum of shape (np, 2), real and imaginary parts, not an array of shape " +
                shape_text(S));
  }
  const auto rows = static_cast<std::size_t>(S.shape(0));
  CallWords words;
  words.name = "IFFT";
  words.rows = rows;
  std::size_t made = 0;
  if (rows > 0) {
    made = hostcore::ifft_length(rows, S.data()[2 * rows - 1]);
    if (length_given && made != wanted) value_error(hostcore::length_mismatch(wanted, made, rows));
    const std::string refusal = hostcore::length_refusal(made, rows);
    if (!refusal.empty()) value_error(refusal);
    words.length = made;
  }
  Outcome out = run(words, rows == 0 ? nullptr : S.data(), static_cast<int32_t>(rows), 2);
  const auto count = static_cast<std::size_t>(out.rows);
  const bool shaped = out.cols == 1 && count == made;
  py::array y = adopt(out, {static_cast<py::ssize_t>(count)});
  if (!shaped) {
    raise(g_bound.module_error,
          "IFFT: the module returned a " + std::to_string(count) + "x" + std::to_string(out.cols) +
              " matrix for " + std::to_string(rows) + " rows, not a column of " + std::to_string(made) +
              " values",
          py::none());
  }
  warn_if_overflowed("IFFT", S, y, made);
  return y;
}

void bind(py::handle convert, py::handle module_error, py::handle shape_error, py::handle overflow) {
  g_bound = Bound{convert.inc_ref().ptr(), module_error.inc_ref().ptr(), shape_error.inc_ref().ptr(),
                  overflow.inc_ref().ptr()};
}

}  // namespace

}  // namespace kelipy

PYBIND11_MODULE(_kelifft, m) {
  m.doc() = "The kelifft module's FFT and IFFT on numpy arrays (use the kelifft package).";
  m.def("_bind", &kelipy::bind, "Binds the package's converter, error and warning classes.");
  m.def("FFT", &kelipy::fft, py::arg("x"),
        "FFT(x): the half spectrum of the n >= 2 real values x, as a new float64 array of\n"
        "n // 2 + 1 rows and 2 columns (real part, imaginary part; exponent +, no 1/n).\n"
        "See help(kelifft).");
  m.def("IFFT", &kelipy::ifft, py::arg("S"), py::arg("n") = py::none(),
        "IFFT(S, n=None): the n real values (n times the signal) of the half spectrum S\n"
        "(np x 2); with n given, a module result of another length raises ValueError.\n"
        "See help(kelifft).");
}
