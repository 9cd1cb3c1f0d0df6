"""The type A uncertainty of fits and the scaled basis, against numpy's least squares and the
certified standard deviations of the NIST sets."""

import math
import os

import numpy as np
import pytest

import tolvuxu

NIST = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "data", "nist")


def independent(x, y, terms):
    """numpy's least squares in the powers of t = (2x - (max + min)) / (max - min): s and the
    covariance s^2 (X^T X)^-1 carried to powers of x, with numpy.polynomial's conversion."""
    fit = np.polynomial.Polynomial.fit(x, y, terms - 1)
    t = (2 * x - (x.max() + x.min())) / (x.max() - x.min())
    design = np.vander(t, terms, increasing=True)
    residuals = y - design @ fit.coef
    s2 = residuals @ residuals / (x.size - terms)
    cov_t = s2 * np.linalg.inv(design.T @ design)
    # The columns of the map from powers of t to powers of x, one basis polynomial each.
    columns = [np.polynomial.Polynomial(np.eye(terms)[k], fit.domain, fit.window).convert().coef for k in range(terms)]
    to_x = np.column_stack([np.pad(column, (0, terms - column.size)) for column in columns])
    return fit, math.sqrt(s2), to_x @ cov_t @ to_x.T


@pytest.mark.parametrize("order, scaled", [(None, False), (2, False), (2, True), (4, True)])
def test_standard_errors_as_numpy_computes_them(order, scaled):
    rng = np.random.default_rng(7)
    x = np.linspace(-3.0, 5.0, 40)
    y = 0.5 - 1.5 * x + 0.25 * x**2 + 0.01 * rng.standard_normal(x.size)
    fit = tolvuxu.fit_residuals(x, y, order=order, scaled=scaled)
    terms = 2 if order is None else order + 1
    reference, s, covariance = independent(x, y, terms)
    assert fit.degrees_of_freedom == x.size - terms
    assert fit.residual_standard_error == pytest.approx(s, rel=1e-12)
    np.testing.assert_allclose(fit.covariance, covariance, rtol=1e-10, atol=1e-14 * np.abs(covariance).max())
    np.testing.assert_array_equal(fit.uncertainties, np.sqrt(np.diag(fit.covariance)))
    if order is None:
        # The line's closed forms: u(slope) = s / sqrt(Sxx), u(intercept) = s sqrt(1/n + mean^2 / Sxx).
        sxx = np.sum((x - x.mean()) ** 2)
        assert fit.slope_uncertainty == pytest.approx(s / math.sqrt(sxx), rel=1e-12)
        assert fit.intercept_uncertainty == pytest.approx(s * math.sqrt(1 / x.size + x.mean() ** 2 / sxx), rel=1e-12)
    if scaled:
        np.testing.assert_allclose(fit.scaled_coefficients, reference.coef, rtol=1e-9, atol=1e-13 * np.abs(reference.coef).max())
        np.testing.assert_allclose(fit.coefficients, reference.convert().coef, rtol=1e-10)
        assert (fit.scaled_low, fit.scaled_high) == (-3.0, 5.0)
    assert fit.warning == ""


def test_scaling_reaches_the_best_residuals_where_raw_powers_warn():
    x = 1e6 + np.linspace(0.0, 1.0, 21)
    y = 1 + 2 * (x - 1e6) + 3 * (x - 1e6) ** 2 + 1e-3 * np.sin(1.7 * np.arange(21))
    best = np.polynomial.Polynomial.fit(x, y, 2)
    best_rms = math.sqrt(np.mean((y - best(x)) ** 2))
    raw = tolvuxu.fit_residuals(x, y, order=2)
    scaled = tolvuxu.fit_residuals(x, y, order=2, scaled=True)
    assert scaled.residual_rms == pytest.approx(best_rms, rel=1e-9)
    assert raw.residual_rms > 1.5 * best_rms
    assert raw.condition_number > 1e8 and "ill-conditioned" in raw.warning
    assert scaled.condition_number < 10 and scaled.warning == ""


def nist_set(name):
    certified, rows = {}, []
    with open(os.path.join(NIST, name + ".dat")) as text:
        for line in text:
            words = line.split()
            if words and words[0] == "certified":
                certified[words[1]] = [float(word) for word in words[2:]]
            elif words and words[0] == "degree":
                degree = int(words[1])
            elif len(words) == 2 and words[0] != "n":
                try:
                    rows.append([float(words[0]), float(words[1])])
                except ValueError:
                    pass
    data = np.array(rows)  # y, then x
    return degree, data[:, 1], data[:, 0], certified


# Wampler3 to 5 (raw powers of 0..20) and Filip (degree 10, fitted scaled: its raw powers warn).
@pytest.mark.parametrize("name, scaled, digits", [("Wampler3", False, 9), ("Wampler4", False, 9),
                                                  ("Wampler5", False, 9), ("Filip", True, 6)])
def test_certified_standard_deviations_of_the_nist_sets(name, scaled, digits):
    degree, x, y, certified = nist_set(name)
    fit = tolvuxu.fit_residuals(x, y, order=degree, scaled=scaled)
    deviations = np.array([certified[f"b{k}"][1] for k in range(degree + 1)])
    np.testing.assert_allclose(fit.uncertainties, deviations, rtol=10.0**-digits)
    assert fit.residual_standard_error == pytest.approx(certified["residual_sd"][0], rel=10.0**-digits)
    assert fit.warning == ""
    if scaled:
        assert "ill-conditioned" in tolvuxu.fit_residuals(x, y, order=degree).warning


@pytest.mark.parametrize("call, name", [
    (lambda: tolvuxu.fit_residuals([0.0, 1.0, 2.0], [1.0, 2.0, 4.0], scaled=True), "TOLVM_ERROR_INVALID_ARGUMENT"),
    # Points at one x determine no fit, scaled or not.
    (lambda: tolvuxu.fit_residuals([2.0, 2.0, 2.0], [1.0, 2.0, 4.0], order=1, scaled=True), "TOLVM_ERROR_BAD_INPUT"),
], ids=["scaled line", "x of no range"])
def test_a_scaled_fit_needs_a_polynomial_and_a_range_of_x(call, name):
    with pytest.raises(tolvuxu.MeasurementError) as raised:
        call()
    assert raised.value.name == name


def test_no_degrees_of_freedom_leave_the_uncertainty_undetermined():
    fit = tolvuxu.fit_residuals([0.0, 1.0, 2.0], [1.0, 2.0, 5.0], order=2)
    assert fit.degrees_of_freedom == 0
    assert math.isnan(fit.residual_standard_error) and np.isnan(fit.uncertainties).all()
