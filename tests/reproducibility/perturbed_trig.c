/* Preloaded under the result dump to find every value that depends on the platform's sine and cosine:
   each of them returns the C library's result moved up by one unit in the last place, so every value
   that changes must be one the dump marks "trig". */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <math.h>
#include <stddef.h>

static double (*next_sin)(double);
static double (*next_cos)(double);
static void (*next_sincos)(double, double*, double*);

static void find_next(void) {
  if (next_sin == NULL) {
    /* POSIX's way to take a function's address from dlsym. */
    *(void**)&next_sin = dlsym(RTLD_NEXT, "sin");
    *(void**)&next_cos = dlsym(RTLD_NEXT, "cos");
    *(void**)&next_sincos = dlsym(RTLD_NEXT, "sincos");
  }
}

double sin(double x) {
  find_next();
  return nextafter(next_sin(x), INFINITY);
}

double cos(double x) {
  find_next();
  return nextafter(next_cos(x), INFINITY);
}

/* GCC merges a sine and a cosine of one argument into this call. */
void sincos(double x, double* s, double* c) {
  find_next();
  next_sincos(x, s, c);
  *s = nextafter(*s, INFINITY);
  *c = nextafter(*c, INFINITY);
}
