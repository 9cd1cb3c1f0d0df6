// a * b + c as one rounding, for the faulty modules that fuse a product and a sum: the product kept
// exactly as a pair (Veltkamp's split and Dekker's product), its sum with c kept exactly as a pair
// (Knuth's two-sum), and the pair rounded once. Every step is a plain operation rounded on its own,
// so the faults need neither a fused multiply-add instruction nor a math-library call that may be
// one; the result is that of a fused multiply-add but for sums whose parts all but cancel, which no
// check relies on.
#ifndef TOLVUXU_TESTS_FUSED_PRODUCT_SUM_H
#define TOLVUXU_TESTS_FUSED_PRODUCT_SUM_H

static inline double fusedProductSum(double a, double b, double c) {
  const double splitter = 134217729.0;  // 2^27 + 1
  const double p = a * b;
  const double ta = splitter * a;
  const double aHigh = ta - (ta - a);
  const double aLow = a - aHigh;
  const double tb = splitter * b;
  const double bHigh = tb - (tb - b);
  const double bLow = b - bHigh;
  const double productError = ((aHigh * bHigh - p) + aHigh * bLow + aLow * bHigh) + aLow * bLow;
  const double s = p + c;
  const double back = s - p;
  const double sumError = (p - (s - back)) + (c - back);
  return s + (sumError + productError);
}

#endif  // TOLVUXU_TESTS_FUSED_PRODUCT_SUM_H
