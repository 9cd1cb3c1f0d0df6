/* The package's 1-D calls made from C: a one-dimensional, native float64 (int32 for the integer mean),
   C-contiguous and aligned ndarray handed to the entry point with no Python object built on the way.

   The module calls the entry points of the very module the package loaded through ctypes: their
   addresses are handed to bind() at import, so TOLVUXU_LIBRARY and the package's own copy mean the
   same here, and nothing is linked. Each function returns None when its arguments are not the case
   it serves (another type, shape, layout or axis, a count beyond the entry point's type, an unfit
   out=): the caller then takes the general path, which refuses what must be refused before any call.
   A status below 0 raises TolvuxuError(code, entry point) as the general path does. No arithmetic
   is done on a result: the doubles are the library's. */
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#ifndef NPY_NO_DEPRECATED_API
#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#endif
#include <numpy/arrayobject.h>
#include <stdint.h>
#include <string.h>

typedef void (*OneResult)(const void*, uint32_t, double*, int32_t*);
typedef void (*DutyCycle)(const double*, double, uint32_t, double*, int32_t*);
typedef void (*TwoResults)(const double*, uint32_t, double*, double*, int32_t*);
typedef void (*RealFFT)(double*, int32_t, int32_t, int32_t*);
typedef void (*InPlace)(double*, int32_t, int32_t*);
typedef void (*StateLevels)(const double*, int32_t, int32_t, int32_t*, double*, double*, double*, int32_t*);
typedef void (*CosineWindow)(double*, int32_t, const double*, int32_t, int32_t*);
typedef void (*LinearFit)(const double*, const double*, uint32_t, double*, double*, int32_t*);
typedef void (*Polyfit)(const double*, const double*, int32_t, double*, int32_t, int32_t*);

/* The entry points, in the order bind() takes their addresses. */
enum {
  kDoubleMean,
  kInt32Mean,
  kStandardDeviation,
  kDutyCycle,
  kEstimateDC,
  kEstimateACDC,
  kRealFFT,
  kComputeSpectrum,
  kHanning,
  kStateLevels,
  kCosineWindow,
  kLinearFit,
  kPolyfit,
  kEntryPoints
};
static const char* const kNames[kEntryPoints] = {
    "nTOLVUX100_doubleMean",   "nTOLVUX100_int32Mean", "nTOLVUX100_populationStandardDeviation",
    "nTOLVUX100_doubleDutyCycleWithThreshold", "nTOLVUX100_estimateDC", "nTOLVUX100_estimateACDC",
    "nTOLVUX100_realFFT",      "nTOLVUX100_computeSpectrum", "nTOLVUX100_hanning",
    "nTOLVUX100_findStateHisto", "nTOLVUX100_genCosWin", "nTOLVUX100_linearFitCoefFor", "nTOLVUX100_polyfit",
};
typedef void (*Entry)(void);
static Entry entry[kEntryPoints];
static PyObject* error_class; /* tolvuxu.TolvuxuError */

/* The named tuples of the routines with several results, as the package registers them. */
enum { kStateLevelsResult, kACDCResult, kLineFitResult, kResultTypes };
static const char* const kResultNames[kResultTypes] = {"state_levels", "estimate_acdc", "linear_fit"};
static PyTypeObject* result_types[kResultTypes];

/* An instance of the routine's named tuple (a plain tuple until one is registered) holding the items,
   whose references it takes; made as tuple.__new__ makes one of a subclass, without a tuple between. */
static PyObject* named(int which, PyObject** items, Py_ssize_t n) {
  for (Py_ssize_t k = 0; k < n; ++k) {
    if (items[k] == NULL) {
      for (Py_ssize_t j = 0; j < n; ++j) Py_XDECREF(items[j]);
      return NULL;
    }
  }
  PyTypeObject* type = result_types[which];
  PyObject* result = type != NULL ? type->tp_alloc(type, n) : PyTuple_New(n);
  if (result == NULL) {
    for (Py_ssize_t j = 0; j < n; ++j) Py_DECREF(items[j]);
    return NULL;
  }
  for (Py_ssize_t k = 0; k < n; ++k) PyTuple_SET_ITEM(result, k, items[k]);
  return result;
}

#define UINT32_COUNT 0xFFFFFFFFu
#define INT32_COUNT 0x7FFFFFFF

static PyObject* refused(int32_t status, int which) {
  PyObject* error = PyObject_CallFunction(error_class, "is", (int)status, kNames[which]);
  if (error != NULL) {
    PyErr_SetObject(error_class, error);
    Py_DECREF(error);
  }
  return NULL;
}

/* The value of an int (not a bool, nor a subclass) in [low, INT32_COUNT] at *value, else 0. */
static int int32_in(PyObject* object, long low, int32_t* value) {
  if (!PyLong_CheckExact(object)) return 0;
  int overflow = 0;
  long number = PyLong_AsLongAndOverflow(object, &overflow);
  if (overflow || number < low || number > INT32_COUNT) return 0;
  *value = (int32_t)number;
  return 1;
}

/* Whether axis names the only axis of a 1-D array as the general path accepts it (-1 or 0). */
static int last_axis(PyObject* axis) {
  if (!PyLong_CheckExact(axis)) return 0;
  int overflow = 0;
  long index = PyLong_AsLongAndOverflow(axis, &overflow);
  return !overflow && (index == -1 || index == 0);
}

/* The array when `object` is one the entry point can be handed as it is: an ndarray (not a subclass)
   of one dimension, of native `type`, C-contiguous and aligned, and no longer than `limit`. */
static PyArrayObject* block(PyObject* object, int type, npy_intp limit) {
  if (!PyArray_CheckExact(object)) return NULL;
  PyArrayObject* array = (PyArrayObject*)object;
  if (PyArray_NDIM(array) != 1 || PyArray_TYPE(array) != type || !PyArray_ISNOTSWAPPED(array) ||
      (PyArray_FLAGS(array) & (NPY_ARRAY_C_CONTIGUOUS | NPY_ARRAY_ALIGNED)) !=
          (NPY_ARRAY_C_CONTIGUOUS | NPY_ARRAY_ALIGNED) ||
      PyArray_DIM(array, 0) > limit)
    return NULL;
  return array;
}

static PyObject* one_result(int which, PyArrayObject* array) {
  double result = 0.0;
  int32_t status = 0;
  uint32_t n = (uint32_t)PyArray_DIM(array, 0);
  const void* data = PyArray_DATA(array);
  OneResult function = (OneResult)entry[which];
  Py_BEGIN_ALLOW_THREADS
  function(data, n, &result, &status);
  Py_END_ALLOW_THREADS
  if (status < 0) return refused(status, which);
  return PyFloat_FromDouble(result);
}

/* mean(samples, axis): the mean of doubles, or the integer mean of an int32 block. */
static PyObject* fast_mean(PyObject* self, PyObject* const* args, Py_ssize_t nargs) {
  (void)self;
  if (nargs != 2 || !last_axis(args[1])) Py_RETURN_NONE;
  PyArrayObject* array = block(args[0], NPY_DOUBLE, UINT32_COUNT);
  if (array != NULL) return one_result(kDoubleMean, array);
  array = block(args[0], NPY_INT32, UINT32_COUNT);
  if (array != NULL) return one_result(kInt32Mean, array);
  Py_RETURN_NONE;
}

static PyObject* reduction(int which, npy_intp limit, PyObject* const* args, Py_ssize_t nargs) {
  if (nargs != 2 || !last_axis(args[1])) Py_RETURN_NONE;
  PyArrayObject* array = block(args[0], NPY_DOUBLE, limit);
  if (array == NULL) Py_RETURN_NONE;
  return one_result(which, array);
}

/* std(samples, axis) */
static PyObject* fast_std(PyObject* self, PyObject* const* args, Py_ssize_t nargs) {
  (void)self;
  return reduction(kStandardDeviation, UINT32_COUNT, args, nargs);
}

/* estimate_dc(samples, axis) */
static PyObject* fast_estimate_dc(PyObject* self, PyObject* const* args, Py_ssize_t nargs) {
  (void)self;
  return reduction(kEstimateDC, INT32_COUNT, args, nargs);
}

/* duty_cycle(samples, threshold, axis): threshold a float, as the general path has made it. */
static PyObject* fast_duty_cycle(PyObject* self, PyObject* const* args, Py_ssize_t nargs) {
  (void)self;
  if (nargs != 3 || !PyFloat_CheckExact(args[1]) || !last_axis(args[2])) Py_RETURN_NONE;
  PyArrayObject* array = block(args[0], NPY_DOUBLE, UINT32_COUNT);
  if (array == NULL) Py_RETURN_NONE;
  double threshold = PyFloat_AS_DOUBLE(args[1]), result = 0.0;
  int32_t status = 0;
  uint32_t n = (uint32_t)PyArray_DIM(array, 0);
  const double* data = (const double*)PyArray_DATA(array);
  DutyCycle function = (DutyCycle)entry[kDutyCycle];
  Py_BEGIN_ALLOW_THREADS
  function(data, threshold, n, &result, &status);
  Py_END_ALLOW_THREADS
  if (status < 0) return refused(status, kDutyCycle);
  return PyFloat_FromDouble(result);
}

/* estimate_acdc(samples, axis): the pair (ac, dc). */
static PyObject* fast_estimate_acdc(PyObject* self, PyObject* const* args, Py_ssize_t nargs) {
  (void)self;
  if (nargs != 2 || !last_axis(args[1])) Py_RETURN_NONE;
  PyArrayObject* array = block(args[0], NPY_DOUBLE, INT32_COUNT);
  if (array == NULL) Py_RETURN_NONE;
  double ac = 0.0, dc = 0.0;
  int32_t status = 0;
  uint32_t n = (uint32_t)PyArray_DIM(array, 0);
  const double* data = (const double*)PyArray_DATA(array);
  TwoResults function = (TwoResults)entry[kEstimateACDC];
  Py_BEGIN_ALLOW_THREADS
  function(data, n, &ac, &dc, &status);
  Py_END_ALLOW_THREADS
  if (status < 0) return refused(status, kEstimateACDC);
  PyObject* items[2] = {PyFloat_FromDouble(ac), PyFloat_FromDouble(dc)};
  return named(kACDCResult, items, 2);
}

/* The array an in-place routine works on for (data, out), with a new reference: a new array holding
   the data when out is None (the one copy the result needs), else out holding it, copied in unless
   out is data itself. NULL with no error set when the case is not served here. */
static PyArrayObject* work_array(PyObject* data, PyObject* out) {
  PyArrayObject* source = block(data, NPY_DOUBLE, INT32_COUNT);
  if (source == NULL) return NULL;
  npy_intp n = PyArray_DIM(source, 0);
  PyArrayObject* work;
  if (out == Py_None) {
    work = (PyArrayObject*)PyArray_SimpleNew(1, &n, NPY_DOUBLE);
    if (work == NULL) return NULL;
  } else {
    work = block(out, NPY_DOUBLE, INT32_COUNT);
    if (work == NULL || PyArray_DIM(work, 0) != n || !PyArray_ISWRITEABLE(work)) return NULL;
    Py_INCREF(work);
    if (work == source) return work;
  }
  memmove(PyArray_DATA(work), PyArray_DATA(source), (size_t)n * sizeof(double));
  return work;
}

static PyObject* in_place(int which, PyObject* const* args, Py_ssize_t nargs) {
  if (nargs != 3 || !last_axis(args[1])) Py_RETURN_NONE;
  PyArrayObject* work = work_array(args[0], args[2]);
  if (work == NULL) {
    if (PyErr_Occurred()) return NULL;
    Py_RETURN_NONE;
  }
  double* samples = (double*)PyArray_DATA(work);
  int32_t n = (int32_t)PyArray_DIM(work, 0), status = 0;
  if (which == kRealFFT) {
    /* The base-2 logarithm of a power of two; any other length is refused by the library. */
    int32_t m = 0;
    while (m < 31 && ((int64_t)1 << (m + 1)) <= n) ++m;
    RealFFT function = (RealFFT)entry[kRealFFT];
    Py_BEGIN_ALLOW_THREADS
    function(samples, n, m, &status);
    Py_END_ALLOW_THREADS
  } else {
    InPlace function = (InPlace)entry[which];
    Py_BEGIN_ALLOW_THREADS
    function(samples, n, &status);
    Py_END_ALLOW_THREADS
  }
  if (status < 0) {
    Py_DECREF(work);
    return refused(status, which);
  }
  return (PyObject*)work;
}

/* real_fft(data, axis, out) */
static PyObject* fast_real_fft(PyObject* self, PyObject* const* args, Py_ssize_t nargs) {
  (void)self;
  return in_place(kRealFFT, args, nargs);
}

/* power_spectrum(data, axis, out) */
static PyObject* fast_power_spectrum(PyObject* self, PyObject* const* args, Py_ssize_t nargs) {
  (void)self;
  return in_place(kComputeSpectrum, args, nargs);
}

/* hanning(samples, axis, out) */
static PyObject* fast_hanning(PyObject* self, PyObject* const* args, Py_ssize_t nargs) {
  (void)self;
  return in_place(kHanning, args, nargs);
}

/* cosine_window(samples, coefficients, axis, out) */
static PyObject* fast_cosine_window(PyObject* self, PyObject* const* args, Py_ssize_t nargs) {
  (void)self;
  if (nargs != 4 || !last_axis(args[2])) Py_RETURN_NONE;
  PyArrayObject* terms = block(args[1], NPY_DOUBLE, INT32_COUNT);
  if (terms == NULL) Py_RETURN_NONE;
  PyArrayObject* work = work_array(args[0], args[3]);
  if (work == NULL) {
    if (PyErr_Occurred()) return NULL;
    Py_RETURN_NONE;
  }
  double* samples = (double*)PyArray_DATA(work);
  const double* coefficients = (const double*)PyArray_DATA(terms);
  int32_t n = (int32_t)PyArray_DIM(work, 0), k = (int32_t)PyArray_DIM(terms, 0), status = 0;
  CosineWindow function = (CosineWindow)entry[kCosineWindow];
  Py_BEGIN_ALLOW_THREADS
  function(samples, n, coefficients, k, &status);
  Py_END_ALLOW_THREADS
  if (status < 0) {
    Py_DECREF(work);
    return refused(status, kCosineWindow);
  }
  return (PyObject*)work;
}

/* state_levels(samples, bins, axis): (low, high, amplitude, histogram). */
static PyObject* fast_state_levels(PyObject* self, PyObject* const* args, Py_ssize_t nargs) {
  (void)self;
  int32_t bins = 0;
  if (nargs != 3 || !int32_in(args[1], -INT32_COUNT - 1L, &bins) || !last_axis(args[2])) Py_RETURN_NONE;
  PyArrayObject* array = block(args[0], NPY_DOUBLE, INT32_COUNT);
  if (array == NULL) Py_RETURN_NONE;
  npy_intp size = bins > 0 ? bins : 0;
  PyArrayObject* histogram = (PyArrayObject*)PyArray_ZEROS(1, &size, NPY_INT32, 0);
  if (histogram == NULL) return NULL;
  double high = 0.0, low = 0.0, amplitude = 0.0;
  int32_t status = 0, n = (int32_t)PyArray_DIM(array, 0);
  const double* data = (const double*)PyArray_DATA(array);
  int32_t* counts = (int32_t*)PyArray_DATA(histogram);
  StateLevels function = (StateLevels)entry[kStateLevels];
  Py_BEGIN_ALLOW_THREADS
  function(data, n, bins, counts, &high, &low, &amplitude, &status);
  Py_END_ALLOW_THREADS
  if (status < 0) {
    Py_DECREF(histogram);
    return refused(status, kStateLevels);
  }
  PyObject* items[4] = {PyFloat_FromDouble(low), PyFloat_FromDouble(high), PyFloat_FromDouble(amplitude),
                        (PyObject*)histogram};
  return named(kStateLevelsResult, items, 4);
}

/* The points of a fit when x and y are both blocks of one length within `limit`. */
static int points(PyObject* x, PyObject* y, npy_intp limit, PyArrayObject** xs, PyArrayObject** ys) {
  *xs = block(x, NPY_DOUBLE, limit);
  *ys = block(y, NPY_DOUBLE, limit);
  return *xs != NULL && *ys != NULL && PyArray_DIM(*xs, 0) == PyArray_DIM(*ys, 0);
}

/* linear_fit(x, y): (slope, intercept). The axis of 1-D points is their only one, whatever it names. */
static PyObject* fast_linear_fit(PyObject* self, PyObject* const* args, Py_ssize_t nargs) {
  (void)self;
  PyArrayObject *xs, *ys;
  if (nargs != 2 || !points(args[0], args[1], UINT32_COUNT, &xs, &ys)) Py_RETURN_NONE;
  double slope = 0.0, intercept = 0.0;
  int32_t status = 0;
  uint32_t n = (uint32_t)PyArray_DIM(xs, 0);
  const double *x = (const double*)PyArray_DATA(xs), *y = (const double*)PyArray_DATA(ys);
  LinearFit function = (LinearFit)entry[kLinearFit];
  Py_BEGIN_ALLOW_THREADS
  function(x, y, n, &slope, &intercept, &status);
  Py_END_ALLOW_THREADS
  if (status < 0) return refused(status, kLinearFit);
  PyObject* items[2] = {PyFloat_FromDouble(slope), PyFloat_FromDouble(intercept)};
  return named(kLineFitResult, items, 2);
}

/* polyfit(x, y, order): the order + 1 coefficients, lowest power first. */
static PyObject* fast_polyfit(PyObject* self, PyObject* const* args, Py_ssize_t nargs) {
  (void)self;
  PyArrayObject *xs, *ys;
  int32_t order = 0;
  if (nargs != 3 || !int32_in(args[2], 0, &order) || !points(args[0], args[1], INT32_COUNT, &xs, &ys))
    Py_RETURN_NONE;
  npy_intp size = (npy_intp)order + 1;
  PyArrayObject* result = (PyArrayObject*)PyArray_ZEROS(1, &size, NPY_DOUBLE, 0);
  if (result == NULL) return NULL;
  int32_t status = 0, n = (int32_t)PyArray_DIM(xs, 0);
  const double *x = (const double*)PyArray_DATA(xs), *y = (const double*)PyArray_DATA(ys);
  double* coefficients = (double*)PyArray_DATA(result);
  Polyfit function = (Polyfit)entry[kPolyfit];
  Py_BEGIN_ALLOW_THREADS
  function(x, y, n, coefficients, order, &status);
  Py_END_ALLOW_THREADS
  if (status < 0) {
    Py_DECREF(result);
    return refused(status, kPolyfit);
  }
  return (PyObject*)result;
}

/* bind(error_class, addresses): the TolvuxuError class and the entry points' addresses, in order. */
static PyObject* fast_bind(PyObject* self, PyObject* args) {
  (void)self;
  PyObject *error, *addresses;
  if (!PyArg_ParseTuple(args, "OO!", &error, &PyTuple_Type, &addresses)) return NULL;
  if (PyTuple_GET_SIZE(addresses) != kEntryPoints) {
    PyErr_Format(PyExc_ValueError, "bind takes %d addresses, not %zd", kEntryPoints, PyTuple_GET_SIZE(addresses));
    return NULL;
  }
  Entry bound[kEntryPoints];
  for (int k = 0; k < kEntryPoints; ++k) {
    unsigned long long address = PyLong_AsUnsignedLongLong(PyTuple_GET_ITEM(addresses, k));
    if (PyErr_Occurred()) return NULL;
    if (address == 0) {
      PyErr_Format(PyExc_ValueError, "no address for %s", kNames[k]);
      return NULL;
    }
    bound[k] = (Entry)(uintptr_t)address;
  }
  memcpy(entry, bound, sizeof entry);
  Py_INCREF(error);
  Py_XSETREF(error_class, error);
  Py_RETURN_NONE;
}

/* result_type(routine, named_tuple): the class of a routine's results, a subclass of tuple. */
static PyObject* fast_result_type(PyObject* self, PyObject* args) {
  (void)self;
  const char* routine;
  PyObject* type;
  if (!PyArg_ParseTuple(args, "sO!", &routine, &PyType_Type, &type)) return NULL;
  if (!PyType_IsSubtype((PyTypeObject*)type, &PyTuple_Type)) {
    PyErr_SetString(PyExc_TypeError, "a routine's results are a subclass of tuple");
    return NULL;
  }
  for (int k = 0; k < kResultTypes; ++k) {
    if (strcmp(routine, kResultNames[k]) == 0) {
      Py_INCREF(type);
      Py_XSETREF(result_types[k], (PyTypeObject*)type);
      Py_RETURN_NONE;
    }
  }
  PyErr_Format(PyExc_ValueError, "no routine %s has named results", routine);
  return NULL;
}

static PyMethodDef methods[] = {
    {"result_type", fast_result_type, METH_VARARGS, "result_type(routine, named_tuple): its results' class."},
    {"bind", fast_bind, METH_VARARGS, "bind(error_class, addresses): the entry points this module calls."},
    {"mean", (PyCFunction)(void (*)(void))fast_mean, METH_FASTCALL, "mean(samples, axis), or None."},
    {"std", (PyCFunction)(void (*)(void))fast_std, METH_FASTCALL, "std(samples, axis), or None."},
    {"duty_cycle", (PyCFunction)(void (*)(void))fast_duty_cycle, METH_FASTCALL,
     "duty_cycle(samples, threshold, axis), or None."},
    {"estimate_dc", (PyCFunction)(void (*)(void))fast_estimate_dc, METH_FASTCALL, "estimate_dc(samples, axis), or None."},
    {"estimate_acdc", (PyCFunction)(void (*)(void))fast_estimate_acdc, METH_FASTCALL,
     "estimate_acdc(samples, axis): (ac, dc), or None."},
    {"real_fft", (PyCFunction)(void (*)(void))fast_real_fft, METH_FASTCALL, "real_fft(data, axis, out), or None."},
    {"power_spectrum", (PyCFunction)(void (*)(void))fast_power_spectrum, METH_FASTCALL,
     "power_spectrum(data, axis, out), or None."},
    {"hanning", (PyCFunction)(void (*)(void))fast_hanning, METH_FASTCALL, "hanning(samples, axis, out), or None."},
    {"cosine_window", (PyCFunction)(void (*)(void))fast_cosine_window, METH_FASTCALL,
     "cosine_window(samples, coefficients, axis, out), or None."},
    {"state_levels", (PyCFunction)(void (*)(void))fast_state_levels, METH_FASTCALL,
     "state_levels(samples, bins, axis): (low, high, amplitude, histogram), or None."},
    {"linear_fit", (PyCFunction)(void (*)(void))fast_linear_fit, METH_FASTCALL,
     "linear_fit(x, y): (slope, intercept), or None."},
    {"polyfit", (PyCFunction)(void (*)(void))fast_polyfit, METH_FASTCALL, "polyfit(x, y, order), or None."},
    {NULL, NULL, 0, NULL},
};

static struct PyModuleDef module = {PyModuleDef_HEAD_INIT, "tolvuxu._fast", NULL, -1, methods, NULL, NULL, NULL, NULL};

PyMODINIT_FUNC PyInit__fast(void) {
  import_array();
  return PyModule_Create(&module);
}
