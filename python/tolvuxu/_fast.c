/* The package's 1-D calls made from C: a one-dimensional, native float64 (int32 for the integer mean),
   C-contiguous and aligned ndarray handed to the entry point with no Python object built on the way.

   The module calls the entry points of the very module the package loaded through ctypes: their
   addresses are handed to bind() at import, so TOLVUXU_LIBRARY and the package's own copy mean the
   same here, and nothing is linked. Each function returns None when its arguments are not the case
   it serves (another type, shape, layout or axis, a count beyond the entry point's type, an unfit
   out=): the caller then takes the general path, which refuses what must be refused before any call.
   A status below 0 raises TolvuxuError(code, entry point) as the general path does. No arithmetic
   is done on a result: the doubles are the library's.

   Each call takes a last, optional `check`: when true, samples that hold a NaN or an infinity are not
   handed over. A 1-D call returns None for them, a block the index of the lowest row that holds one,
   and the general path then applies the package's nan_policy, whose message names the first such
   sample. The scan is made here so that finite samples, the common case, cost no pass in Python. */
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

/* Whether any of the n doubles is a NaN or an infinity, those whose exponent bits are all ones: with
   the other bits masked off, adding one unit of the exponent's lowest bit carries into the sign bit
   for them alone. Integer operations without a branch, which the compiler vectorises: the scan costs
   a fraction of the reductions it guards. */
static int any_non_finite(const double* data, npy_intp n) {
  const uint64_t exponent = 0x7FF0000000000000u, unit = 0x0010000000000000u;
  uint64_t seen = 0;
  for (npy_intp i = 0; i < n; ++i) {
    uint64_t bits;
    memcpy(&bits, &data[i], sizeof bits);
    seen |= (bits & exponent) + unit;
  }
  return (seen >> 63) != 0;
}

/* The optional `check` argument at args[at]: true when given and true. */
static int checked(PyObject* const* args, Py_ssize_t nargs, Py_ssize_t at) {
  return nargs > at && PyObject_IsTrue(args[at]) == 1;
}

/* Whether a 1-D double array is to be left to the general path: checked, and not all finite. */
static int unscreened(PyArrayObject* array, int check) {
  return check && any_non_finite((const double*)PyArray_DATA(array), PyArray_DIM(array, 0));
}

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
  if ((nargs != 2 && nargs != 3) || !last_axis(args[1])) Py_RETURN_NONE;
  PyArrayObject* array = block(args[0], NPY_DOUBLE, UINT32_COUNT);
  if (array != NULL) {
    if (unscreened(array, checked(args, nargs, 2))) Py_RETURN_NONE;
    return one_result(kDoubleMean, array);
  }
  array = block(args[0], NPY_INT32, UINT32_COUNT);
  if (array != NULL) return one_result(kInt32Mean, array);
  Py_RETURN_NONE;
}

static PyObject* reduction(int which, npy_intp limit, PyObject* const* args, Py_ssize_t nargs) {
  if ((nargs != 2 && nargs != 3) || !last_axis(args[1])) Py_RETURN_NONE;
  PyArrayObject* array = block(args[0], NPY_DOUBLE, limit);
  if (array == NULL || unscreened(array, checked(args, nargs, 2))) Py_RETURN_NONE;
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
  if ((nargs != 3 && nargs != 4) || !PyFloat_CheckExact(args[1]) || !last_axis(args[2])) Py_RETURN_NONE;
  PyArrayObject* array = block(args[0], NPY_DOUBLE, UINT32_COUNT);
  if (array == NULL || unscreened(array, checked(args, nargs, 3))) Py_RETURN_NONE;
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
  if ((nargs != 2 && nargs != 3) || !last_axis(args[1])) Py_RETURN_NONE;
  PyArrayObject* array = block(args[0], NPY_DOUBLE, INT32_COUNT);
  if (array == NULL || unscreened(array, checked(args, nargs, 2))) Py_RETURN_NONE;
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
static PyArrayObject* work_array(PyObject* data, PyObject* out, int check) {
  PyArrayObject* source = block(data, NPY_DOUBLE, INT32_COUNT);
  if (source == NULL || unscreened(source, check)) return NULL;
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
  if ((nargs != 3 && nargs != 4) || !last_axis(args[1])) Py_RETURN_NONE;
  PyArrayObject* work = work_array(args[0], args[2], checked(args, nargs, 3));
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
  if ((nargs != 4 && nargs != 5) || !last_axis(args[2])) Py_RETURN_NONE;
  PyArrayObject* terms = block(args[1], NPY_DOUBLE, INT32_COUNT);
  if (terms == NULL) Py_RETURN_NONE;
  PyArrayObject* work = work_array(args[0], args[3], checked(args, nargs, 4));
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
  if ((nargs != 3 && nargs != 4) || !int32_in(args[1], -INT32_COUNT - 1L, &bins) || !last_axis(args[2]))
    Py_RETURN_NONE;
  PyArrayObject* array = block(args[0], NPY_DOUBLE, INT32_COUNT);
  if (array == NULL || unscreened(array, checked(args, nargs, 3))) Py_RETURN_NONE;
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
  if ((nargs != 2 && nargs != 3) || !points(args[0], args[1], UINT32_COUNT, &xs, &ys)) Py_RETURN_NONE;
  if (unscreened(xs, checked(args, nargs, 2)) || unscreened(ys, checked(args, nargs, 2))) Py_RETURN_NONE;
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
  if ((nargs != 3 && nargs != 4) || !int32_in(args[2], 0, &order) || !points(args[0], args[1], INT32_COUNT, &xs, &ys))
    Py_RETURN_NONE;
  /* More coefficients than points: Python refuses the order before its coefficients are allocated. */
  if ((npy_intp)order >= PyArray_DIM(xs, 0)) Py_RETURN_NONE;
  if (unscreened(xs, checked(args, nargs, 3)) || unscreened(ys, checked(args, nargs, 3))) Py_RETURN_NONE;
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

/* ---- Blocks: the loop over the 1-D slices of a C-contiguous block, made here with the lock released.

   Python hands over the block as a 2-D array (one slice a row, the routine's axis last) and arrays
   for the results that it has made; each row goes to the entry point exactly as a 1-D call would
   hand it, so every slice has the bits of the 1-D call. A refusal stops the run it falls in; the
   error raised is that of the lowest refused slice, once every run has stopped. */

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

typedef struct {
  int which;
  char* data; /* row k at data + k * stride */
  npy_intp stride, length;
  const char* x; /* the fits' x: row k at x + k * x_stride, 0 when one x serves every row */
  npy_intp x_stride;
  double* outputs[3];     /* a double per row for each result */
  const double* thresholds; /* duty cycle: one per row */
  const double* terms;    /* cosine window */
  int32_t term_count, m, bins, order;
  int32_t* histograms;    /* state levels: row k at histograms + k * bins */
  double* coefficients;   /* polyfit: row k at coefficients + k * (order + 1) */
  const char* source;     /* in-place routines: row k copied in from here first, when not NULL */
  int check;              /* a run whose rows hold a NaN or an infinity is not worked on (kNonFinite) */
} Slices;

/* The status of a row left unmeasured for holding a NaN or an infinity; no status of the library's. */
#define kNonFinite INT32_MIN

/* The status of the entry point on row k, its results stored. */
static int32_t one_slice(const Slices* s, npy_intp k) {
  int32_t status = 0;
  char* row = s->data + k * s->stride;
  /* The copy that the result needs, made row by row while the row is about to be worked on. */
  if (s->source != NULL) memcpy(row, s->source + k * s->stride, (size_t)s->stride);
  double first = 0.0, second = 0.0, third = 0.0;
  switch (s->which) {
    case kDoubleMean:
    case kInt32Mean:
    case kStandardDeviation:
    case kEstimateDC:
      ((OneResult)entry[s->which])(row, (uint32_t)s->length, &first, &status);
      if (status >= 0) s->outputs[0][k] = first;
      break;
    case kDutyCycle:
      ((DutyCycle)entry[kDutyCycle])((const double*)row, s->thresholds[k], (uint32_t)s->length, &first, &status);
      if (status >= 0) s->outputs[0][k] = first;
      break;
    case kEstimateACDC:
      ((TwoResults)entry[kEstimateACDC])((const double*)row, (uint32_t)s->length, &first, &second, &status);
      if (status >= 0) {
        s->outputs[0][k] = first;
        s->outputs[1][k] = second;
      }
      break;
    case kRealFFT:
      ((RealFFT)entry[kRealFFT])((double*)row, (int32_t)s->length, s->m, &status);
      break;
    case kComputeSpectrum:
    case kHanning:
      ((InPlace)entry[s->which])((double*)row, (int32_t)s->length, &status);
      break;
    case kCosineWindow:
      ((CosineWindow)entry[kCosineWindow])((double*)row, (int32_t)s->length, s->terms, s->term_count, &status);
      break;
    case kStateLevels:
      ((StateLevels)entry[kStateLevels])((const double*)row, (int32_t)s->length, s->bins,
                                         s->histograms + k * (npy_intp)(s->bins > 0 ? s->bins : 0), &second, &first,
                                         &third, &status);
      if (status >= 0) {
        s->outputs[0][k] = first; /* low */
        s->outputs[1][k] = second; /* high */
        s->outputs[2][k] = third;
      }
      break;
    case kLinearFit:
      ((LinearFit)entry[kLinearFit])((const double*)(s->x + k * s->x_stride), (const double*)row,
                                     (uint32_t)s->length, &first, &second, &status);
      if (status >= 0) {
        s->outputs[0][k] = first;
        s->outputs[1][k] = second;
      }
      break;
    case kPolyfit:
      ((Polyfit)entry[kPolyfit])((const double*)(s->x + k * s->x_stride), (const double*)row, (int32_t)s->length,
                                 s->coefficients + k * ((npy_intp)s->order + 1), s->order, &status);
      break;
    default:
      status = -1;
  }
  return status;
}

typedef struct {
  const Slices* slices;
  npy_intp start, stop, refused; /* refused: the first row refused, or stop */
  int32_t status;
} Run;

/* Whether row k holds a NaN or an infinity: its samples (as copied in, for a routine with a source),
   or its x. */
static int row_non_finite(const Slices* s, npy_intp k) {
  const char* base = s->source != NULL ? s->source : s->data;
  return any_non_finite((const double*)(base + k * s->stride), s->length) ||
         (s->x != NULL && any_non_finite((const double*)(s->x + k * s->x_stride), s->length));
}

/* With `check`, the rows are scanned a span at a time just before they are worked on, so that each
   span is read from memory once and scanned in one vectorised pass while it stays in the cache: a
   span of about kScanSpan samples, whole rows. A span that holds a NaN or an infinity stops the run at
   the lowest row holding one, with kNonFinite and that row unmeasured. */
#define kScanSpan ((npy_intp)4096)

static int span_non_finite(const Slices* s, npy_intp from, npy_intp to) {
  const char* base = s->source != NULL ? s->source : s->data;
  npy_intp rows = to - from;
  if (any_non_finite((const double*)(base + from * s->stride), rows * s->length)) return 1;
  if (s->x == NULL) return 0;
  return s->x_stride == 0 ? any_non_finite((const double*)s->x, s->length)
                          : any_non_finite((const double*)(s->x + from * s->x_stride), rows * s->length);
}

static void do_run(Run* run) {
  const Slices* s = run->slices;
  int scan = s->check && s->which != kInt32Mean;
  npy_intp chunk = run->stop - run->start;
  if (scan) chunk = s->length > 0 && s->length < kScanSpan ? kScanSpan / s->length : 1;
  for (npy_intp from = run->start; from < run->stop; from += chunk) {
    npy_intp to = from + chunk < run->stop ? from + chunk : run->stop;
    if (scan && span_non_finite(s, from, to)) {
      for (npy_intp k = from; k < to; ++k) {
        if (row_non_finite(s, k)) {
          run->refused = k;
          run->status = kNonFinite;
          return;
        }
      }
    }
    for (npy_intp k = from; k < to; ++k) {
      int32_t status = one_slice(s, k);
      if (status < 0) {
        run->refused = k;
        run->status = status;
        return;
      }
    }
  }
}

#ifdef _WIN32
static DWORD WINAPI run_thread(LPVOID run) {
  do_run((Run*)run);
  return 0;
}
#else
static void* run_thread(void* run) {
  do_run((Run*)run);
  return NULL;
}
#endif

/* Below this much work a thread costs more than it saves: a thread is started only for a run of at
   least this many samples, each call counting as kCallWeight more. */
#define kRunWork ((npy_intp)1 << 19)
#define kCallWeight 32
/* A sample of a transform, a histogram or a polynomial fit costs some times a reduction's. */
#define kHeavyWeight 8
#define kMostThreads 256

/* Every row of `s`, in contiguous runs over at most `workers` threads; the first refusal, or status 0. */
static int32_t all_slices(const Slices* s, npy_intp rows, long workers, npy_intp* refused) {
  int heavy = s->which == kRealFFT || s->which == kComputeSpectrum || s->which == kHanning ||
                  s->which == kCosineWindow || s->which == kStateLevels || s->which == kPolyfit;
  npy_intp work = rows * (s->length * (heavy ? kHeavyWeight : 1) + kCallWeight) / kRunWork;
  npy_intp threads = workers < 1 ? 1 : workers;
  if (threads > kMostThreads) threads = kMostThreads;
  if (threads > work) threads = work;
  if (threads > rows) threads = rows;
  if (threads < 1) threads = 1;
  Run runs[kMostThreads];
#ifdef _WIN32
  HANDLE handles[kMostThreads];
#else
  pthread_t handles[kMostThreads];
#endif
  int started[kMostThreads];
  for (npy_intp t = 0; t < threads; ++t) {
    runs[t].slices = s;
    runs[t].start = rows / threads * t + (rows % threads < t ? rows % threads : t);
    runs[t].stop = rows / threads * (t + 1) + (rows % threads < t + 1 ? rows % threads : t + 1);
    runs[t].refused = runs[t].stop;
    runs[t].status = 0;
    started[t] = 0;
  }
  /* Runs 1.. on threads of their own, run 0 on this one; a thread that cannot start is run here. */
  for (npy_intp t = 1; t < threads; ++t) {
#ifdef _WIN32
    handles[t] = CreateThread(NULL, 0, run_thread, &runs[t], 0, NULL);
    started[t] = handles[t] != NULL;
#else
    started[t] = pthread_create(&handles[t], NULL, run_thread, &runs[t]) == 0;
#endif
  }
  do_run(&runs[0]);
  for (npy_intp t = 1; t < threads; ++t) {
    if (!started[t]) {
      do_run(&runs[t]);
      continue;
    }
#ifdef _WIN32
    WaitForSingleObject(handles[t], INFINITE);
    CloseHandle(handles[t]);
#else
    pthread_join(handles[t], NULL);
#endif
  }
  for (npy_intp t = 0; t < threads; ++t) {
    if (runs[t].status < 0) {
      *refused = runs[t].refused;
      return runs[t].status;
    }
  }
  return 0;
}

static PyObject* misused(const char* what) {
  PyErr_Format(PyExc_ValueError, "blocks of slices: %s", what);
  return NULL;
}

/* The array when `object` is an ndarray of `ndim` dimensions, native `type`, C-contiguous and aligned
   (and writeable when asked), with `rows` rows when rows >= 0; else NULL with ValueError set. */
static PyArrayObject* rows_of(PyObject* object, int ndim, int type, npy_intp rows, int writeable, const char* what) {
  int flags = NPY_ARRAY_C_CONTIGUOUS | NPY_ARRAY_ALIGNED | (writeable ? NPY_ARRAY_WRITEABLE : 0);
  if (!PyArray_Check(object) || PyArray_NDIM((PyArrayObject*)object) != ndim ||
      PyArray_TYPE((PyArrayObject*)object) != type || !PyArray_ISNOTSWAPPED((PyArrayObject*)object) ||
      (PyArray_FLAGS((PyArrayObject*)object) & flags) != flags ||
      (rows >= 0 && PyArray_DIM((PyArrayObject*)object, 0) != rows)) {
    misused(what);
    return NULL;
  }
  return (PyArrayObject*)object;
}

/* The entry point that `name` names, or -1 with ValueError set. */
static int entry_named(PyObject* name) {
  const char* text = PyUnicode_Check(name) ? PyUnicode_AsUTF8(name) : NULL;
  if (text == NULL) {
    PyErr_Clear();
    misused("the entry point is named by a string");
    return -1;
  }
  for (int k = 0; k < kEntryPoints; ++k)
    if (strcmp(text, kNames[k]) == 0) return k;
  misused("no such entry point");
  return -1;
}

/* The slices of a 2-D block: its rows, each of at most `limit` values. */
static int set_block(Slices* s, PyArrayObject* block, npy_intp limit) {
  s->data = (char*)PyArray_DATA(block);
  s->length = PyArray_DIM(block, 1);
  s->stride = s->length * PyArray_ITEMSIZE(block);
  if (s->length > limit) {
    misused("a slice longer than the entry point's count");
    return 0;
  }
  return 1;
}

static long workers_of(PyObject* object) {
  long workers = PyLong_AsLong(object);
  if (workers == -1 && PyErr_Occurred()) return -1;
  return workers < 1 ? 1 : workers;
}

/* Runs every row and raises the lowest refusal, as one 1-D call would raise it; returns None, or the
   index of the lowest row, when that row holds a NaN or an infinity and the rows were checked. */
static PyObject* run_rows(const Slices* s, npy_intp rows, long workers) {
  npy_intp row = 0; /* the lowest refused row; the error names the entry point, as a 1-D call's does */
  int32_t status = 0;
  Py_BEGIN_ALLOW_THREADS
  status = all_slices(s, rows, workers, &row);
  Py_END_ALLOW_THREADS
  if (status == kNonFinite) return PyLong_FromSsize_t((Py_ssize_t)row);
  if (status < 0) return refused(status, s->which);
  Py_RETURN_NONE;
}

/* reduce_rows(name, block, outputs, thresholds, workers): a reduction of every row of a 2-D block into
   the 1-D float64 arrays of `outputs` (one per result); `thresholds` one per row for the duty cycle. */
static PyObject* fast_reduce_rows(PyObject* self, PyObject* const* args, Py_ssize_t nargs) {
  (void)self;
  if (nargs != 5 && nargs != 6) return misused("reduce_rows takes 5 or 6 arguments");
  Slices s;
  memset(&s, 0, sizeof s);
  s.which = entry_named(args[0]);
  if (s.which < 0) return NULL;
  int outputs = 1;
  npy_intp limit = UINT32_COUNT;
  switch (s.which) {
    case kDoubleMean: case kInt32Mean: case kStandardDeviation: case kDutyCycle: break;
    case kEstimateDC: limit = INT32_COUNT; break;
    case kEstimateACDC: limit = INT32_COUNT; outputs = 2; break;
    default: return misused("not a reduction");
  }
  PyArrayObject* block = rows_of(args[1], 2, s.which == kInt32Mean ? NPY_INT32 : NPY_DOUBLE, -1, 0, "the block");
  if (block == NULL || !set_block(&s, block, limit)) return NULL;
  npy_intp rows = PyArray_DIM(block, 0);
  if (!PyTuple_Check(args[2]) || PyTuple_GET_SIZE(args[2]) != outputs) return misused("one output per result");
  for (int j = 0; j < outputs; ++j) {
    PyArrayObject* out = rows_of(PyTuple_GET_ITEM(args[2], j), 1, NPY_DOUBLE, rows, 1, "an output per row");
    if (out == NULL) return NULL;
    s.outputs[j] = (double*)PyArray_DATA(out);
  }
  if (s.which == kDutyCycle) {
    PyArrayObject* thresholds = rows_of(args[3], 1, NPY_DOUBLE, rows, 0, "a threshold per row");
    if (thresholds == NULL) return NULL;
    s.thresholds = (const double*)PyArray_DATA(thresholds);
  }
  long workers = workers_of(args[4]);
  if (workers < 0) return NULL;
  s.check = checked(args, nargs, 5);
  return run_rows(&s, rows, workers);
}

/* transform_rows(name, block, coefficients, workers[, source]): an in-place routine on every row of a
   writeable 2-D block; `coefficients` the cosine window's terms, else None; `source`, a block of the
   same shape, copied into each row before its call. */
static PyObject* fast_transform_rows(PyObject* self, PyObject* const* args, Py_ssize_t nargs) {
  (void)self;
  if (nargs < 4 || nargs > 6) return misused("transform_rows takes 4 to 6 arguments");
  Slices s;
  memset(&s, 0, sizeof s);
  s.which = entry_named(args[0]);
  if (s.which < 0) return NULL;
  if (s.which != kRealFFT && s.which != kComputeSpectrum && s.which != kHanning && s.which != kCosineWindow)
    return misused("not an in-place routine");
  PyArrayObject* block = rows_of(args[1], 2, NPY_DOUBLE, -1, 1, "the block");
  if (block == NULL || !set_block(&s, block, INT32_COUNT)) return NULL;
  if (s.which == kCosineWindow) {
    PyArrayObject* terms = rows_of(args[2], 1, NPY_DOUBLE, -1, 0, "the coefficients");
    if (terms == NULL) return NULL;
    if (PyArray_DIM(terms, 0) > INT32_COUNT) return misused("too many coefficients");
    s.terms = (const double*)PyArray_DATA(terms);
    s.term_count = (int32_t)PyArray_DIM(terms, 0);
  }
  if (nargs >= 5 && args[4] != Py_None) {
    PyArrayObject* source = rows_of(args[4], 2, NPY_DOUBLE, PyArray_DIM(block, 0), 0, "the source block");
    if (source == NULL) return NULL;
    if (PyArray_DIM(source, 1) != s.length) return misused("a source block of the block's shape");
    if (source == block) return misused("a source apart from the block");
    s.source = (const char*)PyArray_DATA(source);
  }
  /* The base-2 logarithm of a power of two; any other length is refused by the library. */
  while (s.m < 31 && ((int64_t)1 << (s.m + 1)) <= s.length) ++s.m;
  long workers = workers_of(args[3]);
  if (workers < 0) return NULL;
  s.check = checked(args, nargs, 5);
  return run_rows(&s, PyArray_DIM(block, 0), workers);
}

/* state_levels_rows(block, bins, lows, highs, amplitudes, histograms, workers): the levels of every row,
   its histogram the row of the int32 (rows, max(bins, 0)) array `histograms`. */
static PyObject* fast_state_levels_rows(PyObject* self, PyObject* const* args, Py_ssize_t nargs) {
  (void)self;
  if (nargs != 7 && nargs != 8) return misused("state_levels_rows takes 7 or 8 arguments");
  Slices s;
  memset(&s, 0, sizeof s);
  s.which = kStateLevels;
  PyArrayObject* block = rows_of(args[0], 2, NPY_DOUBLE, -1, 0, "the block");
  if (block == NULL || !set_block(&s, block, INT32_COUNT)) return NULL;
  npy_intp rows = PyArray_DIM(block, 0);
  if (!int32_in(args[1], -INT32_COUNT - 1L, &s.bins)) return misused("bins is a 32-bit int");
  for (int j = 0; j < 3; ++j) {
    PyArrayObject* out = rows_of(args[2 + j], 1, NPY_DOUBLE, rows, 1, "an output per row");
    if (out == NULL) return NULL;
    s.outputs[j] = (double*)PyArray_DATA(out);
  }
  PyArrayObject* histograms = rows_of(args[5], 2, NPY_INT32, rows, 1, "a histogram per row");
  if (histograms == NULL) return NULL;
  if (PyArray_DIM(histograms, 1) != (s.bins > 0 ? s.bins : 0)) return misused("a histogram of `bins` counts");
  s.histograms = (int32_t*)PyArray_DATA(histograms);
  long workers = workers_of(args[6]);
  if (workers < 0) return NULL;
  s.check = checked(args, nargs, 7);
  return run_rows(&s, rows, workers);
}

/* fit_rows(name, x, y, outputs, order, workers): a fit of every row of y against the row of x of the
   same index, or against x's only row; outputs (slopes, intercepts) for a line, (coefficients,) of
   (rows, order + 1) for a polynomial. */
static PyObject* fast_fit_rows(PyObject* self, PyObject* const* args, Py_ssize_t nargs) {
  (void)self;
  if (nargs != 6 && nargs != 7) return misused("fit_rows takes 6 or 7 arguments");
  Slices s;
  memset(&s, 0, sizeof s);
  s.which = entry_named(args[0]);
  if (s.which < 0) return NULL;
  if (s.which != kLinearFit && s.which != kPolyfit) return misused("not a fit");
  PyArrayObject* ys = rows_of(args[2], 2, NPY_DOUBLE, -1, 0, "the block of y");
  if (ys == NULL || !set_block(&s, ys, s.which == kLinearFit ? UINT32_COUNT : INT32_COUNT)) return NULL;
  npy_intp rows = PyArray_DIM(ys, 0);
  PyArrayObject* xs = rows_of(args[1], 2, NPY_DOUBLE, -1, 0, "the block of x");
  if (xs == NULL) return NULL;
  if (PyArray_DIM(xs, 1) != s.length || (PyArray_DIM(xs, 0) != rows && PyArray_DIM(xs, 0) != 1))
    return misused("x of one row or of y's rows, as long as y's");
  s.x = (const char*)PyArray_DATA(xs);
  s.x_stride = PyArray_DIM(xs, 0) == 1 ? 0 : s.stride;
  if (!PyTuple_Check(args[3])) return misused("a tuple of outputs");
  if (s.which == kLinearFit) {
    if (PyTuple_GET_SIZE(args[3]) != 2) return misused("slopes and intercepts");
    for (int j = 0; j < 2; ++j) {
      PyArrayObject* out = rows_of(PyTuple_GET_ITEM(args[3], j), 1, NPY_DOUBLE, rows, 1, "an output per row");
      if (out == NULL) return NULL;
      s.outputs[j] = (double*)PyArray_DATA(out);
    }
  } else {
    if (!int32_in(args[4], 0, &s.order) || s.order == INT32_COUNT) return misused("an order of 0 or more");
    if (PyTuple_GET_SIZE(args[3]) != 1) return misused("the coefficients");
    PyArrayObject* out = rows_of(PyTuple_GET_ITEM(args[3], 0), 2, NPY_DOUBLE, rows, 1, "coefficients per row");
    if (out == NULL) return NULL;
    if (PyArray_DIM(out, 1) != (npy_intp)s.order + 1) return misused("order + 1 coefficients per row");
    s.coefficients = (double*)PyArray_DATA(out);
  }
  long workers = workers_of(args[5]);
  if (workers < 0) return NULL;
  s.check = checked(args, nargs, 6);
  return run_rows(&s, rows, workers);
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
    {"mean", (PyCFunction)(void (*)(void))fast_mean, METH_FASTCALL, "mean(samples, axis[, check]), or None."},
    {"std", (PyCFunction)(void (*)(void))fast_std, METH_FASTCALL, "std(samples, axis[, check]), or None."},
    {"duty_cycle", (PyCFunction)(void (*)(void))fast_duty_cycle, METH_FASTCALL,
     "duty_cycle(samples, threshold, axis[, check]), or None."},
    {"estimate_dc", (PyCFunction)(void (*)(void))fast_estimate_dc, METH_FASTCALL, "estimate_dc(samples, axis[, check]), or None."},
    {"estimate_acdc", (PyCFunction)(void (*)(void))fast_estimate_acdc, METH_FASTCALL,
     "estimate_acdc(samples, axis[, check]): (ac, dc), or None."},
    {"real_fft", (PyCFunction)(void (*)(void))fast_real_fft, METH_FASTCALL, "real_fft(data, axis, out[, check]), or None."},
    {"power_spectrum", (PyCFunction)(void (*)(void))fast_power_spectrum, METH_FASTCALL,
     "power_spectrum(data, axis, out[, check]), or None."},
    {"hanning", (PyCFunction)(void (*)(void))fast_hanning, METH_FASTCALL, "hanning(samples, axis, out[, check]), or None."},
    {"cosine_window", (PyCFunction)(void (*)(void))fast_cosine_window, METH_FASTCALL,
     "cosine_window(samples, coefficients, axis, out[, check]), or None."},
    {"state_levels", (PyCFunction)(void (*)(void))fast_state_levels, METH_FASTCALL,
     "state_levels(samples, bins, axis[, check]): (low, high, amplitude, histogram), or None."},
    {"linear_fit", (PyCFunction)(void (*)(void))fast_linear_fit, METH_FASTCALL,
     "linear_fit(x, y[, check]): (slope, intercept), or None."},
    {"polyfit", (PyCFunction)(void (*)(void))fast_polyfit, METH_FASTCALL, "polyfit(x, y, order[, check]), or None."},
    {"reduce_rows", (PyCFunction)(void (*)(void))fast_reduce_rows, METH_FASTCALL,
     "reduce_rows(name, block, outputs, thresholds, workers[, check]): a reduction of every row."},
    {"transform_rows", (PyCFunction)(void (*)(void))fast_transform_rows, METH_FASTCALL,
     "transform_rows(name, block, coefficients, workers[, source[, check]]): an in-place routine on every row."},
    {"state_levels_rows", (PyCFunction)(void (*)(void))fast_state_levels_rows, METH_FASTCALL,
     "state_levels_rows(block, bins, lows, highs, amplitudes, histograms, workers[, check])."},
    {"fit_rows", (PyCFunction)(void (*)(void))fast_fit_rows, METH_FASTCALL,
     "fit_rows(name, x, y, outputs, order, workers[, check]): a fit of every row."},
    {NULL, NULL, 0, NULL},
};

static struct PyModuleDef module = {PyModuleDef_HEAD_INIT, "tolvuxu._fast", NULL, -1, methods, NULL, NULL, NULL, NULL};

PyMODINIT_FUNC PyInit__fast(void) {
  import_array();
  return PyModule_Create(&module);
}
