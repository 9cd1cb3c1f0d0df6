# tolvux validate against faulty libraries: modules each built with one deliberate fault in one
# routine, under the real module's file name and soname in a folder of their own. The real tolvux,
# run with LD_LIBRARY_PATH at that folder, must load the faulty module (the record's library path
# shows it: the tool's RUNPATH, unlike an RPATH, yields to LD_LIBRARY_PATH), fail with exit status 3
# and print a FAIL line that names the faulty routine's check.
#
# A fault is made at configure time from the library's own file, by replacing a text of it; the
# configuration fails when that text is gone, so that a change to the library cannot quietly turn a
# fault into none. The file is a .cpp of tolvuxu_core, whose copy replaces its object; or a header,
# whose copy comes first on the include path of the .cpp files given as RECOMPILE, compiled anew in
# place of their objects. Everything else of the module comes from the real one: the objects of tolvuxu_core,
# and the sources, include folders, link options and names of the target tolvuxu.

set(tolvuxu_fault_root ${CMAKE_CURRENT_BINARY_DIR}/faulty_modules)

# The objects of tolvuxu_core made from `files` (paths below source/), as a regular expression.
function(tolvuxu_objects_of out)
  set(patterns)
  foreach(file IN LISTS ARGN)
    string(REGEX REPLACE "([.+])" "\\\\\\1" escaped "${file}")
    list(APPEND patterns "/${escaped}\\.(o|obj)$")
  endforeach()
  list(JOIN patterns "|" joined)
  set(${out} "${joined}" PARENT_SCOPE)
endfunction()

# tolvuxu_faulty_module(NAME FILE path REPLACE text WITH text CHECK regex [RECOMPILE cpp...] [LIBRARY_RECORD])
# CHECK is what the FAIL line names: the routine. LIBRARY_RECORD runs a C program's record of the
# measurement library as well, to show that the library's own record fails, not only the tool's.
function(tolvuxu_faulty_module name)
  cmake_parse_arguments(PARSE_ARGV 1 fault "LIBRARY_RECORD" "FILE;REPLACE;WITH;CHECK" "RECOMPILE")
  set(real ${PROJECT_SOURCE_DIR}/source/${fault_FILE})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${real})
  file(READ ${real} text)
  string(FIND "${text}" "${fault_REPLACE}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "faulty module ${name}: source/${fault_FILE} no longer holds the text its fault replaces:\n"
                        "${fault_REPLACE}")
  endif()
  string(REPLACE "${fault_REPLACE}" "${fault_WITH}" text "${text}")
  set(folder ${tolvuxu_fault_root}/${name})
  file(WRITE ${folder}/mutated.new "${text}")
  configure_file(${folder}/mutated.new ${folder}/source/${fault_FILE} COPYONLY)

  set(target tolvuxu_fault_${name})
  if(fault_FILE MATCHES "\\.cpp$")
    set(replaced ${fault_FILE})
    set(sources ${folder}/source/${fault_FILE})
  else()
    set(replaced ${fault_RECOMPILE})
    list(TRANSFORM fault_RECOMPILE PREPEND ${PROJECT_SOURCE_DIR}/source/ OUTPUT_VARIABLE sources)
  endif()
  tolvuxu_objects_of(pattern ${replaced})
  get_target_property(module_sources tolvuxu SOURCES)
  add_library(${target} SHARED ${sources} ${module_sources}
                               $<FILTER:$<TARGET_OBJECTS:tolvuxu_core>,EXCLUDE,${pattern}>)
  # The faulty copies first, then what tolvuxu_core and tolvuxu compile with.
  get_filename_component(real_folder ${real} DIRECTORY)
  target_include_directories(${target} BEFORE PRIVATE ${folder}/source)
  target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:tolvuxu_core,INCLUDE_DIRECTORIES>
                                               $<TARGET_PROPERTY:tolvuxu,INCLUDE_DIRECTORIES> ${real_folder})
  target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:tolvuxu_core,COMPILE_DEFINITIONS>
                                               $<TARGET_PROPERTY:tolvuxu,COMPILE_DEFINITIONS>)
  target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:tolvuxu_core,COMPILE_OPTIONS>
                                           $<TARGET_PROPERTY:tolvuxu,COMPILE_OPTIONS>)
  # A fault that fuses a product and a sum calls fusedProductSum, made of plain operations.
  target_compile_options(${target} PRIVATE -include ${CMAKE_CURRENT_LIST_DIR}/fused_product_sum.h)
  target_link_libraries(${target} PRIVATE $<TARGET_PROPERTY:tolvuxu_core,LINK_LIBRARIES>)
  target_link_options(${target} PRIVATE $<TARGET_PROPERTY:tolvuxu,LINK_OPTIONS>)
  foreach(property VERSION SOVERSION LINK_DEPENDS)
    get_target_property(value tolvuxu ${property})
    if(value)
      set_target_properties(${target} PROPERTIES ${property} "${value}")
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES OUTPUT_NAME tolvuxu LIBRARY_OUTPUT_DIRECTORY ${folder})
  add_dependencies(tolvux_test ${target})

  add_test(NAME tolvux_validate_finds_fault_${name}
           COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:tolvux> -DARGUMENTS=validate -DFOLDER=${folder}
                   -DMODULE=$<TARGET_SONAME_FILE_NAME:tolvuxu> -DCHECK=${fault_CHECK}
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/check_faulty_module.cmake)
  if(fault_LIBRARY_RECORD)
    add_test(NAME validation_record_finds_fault_${name}
             COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:record_of_loaded_core> -DFOLDER=${folder}
                     -DMODULE=$<TARGET_SONAME_FILE_NAME:tolvuxu> -DCHECK=${fault_CHECK}
                     -P ${CMAKE_CURRENT_SOURCE_DIR}/check_faulty_module.cmake)
  endif()
endfunction()

# ---- The faults: one routine each ------------------------------------------------------------------
# Each row: the fault's name, the file and the text it replaces, and the routine whose check must fail.

tolvuxu_faulty_module(mean_divisor_off_by_one
  FILE statistics/means.cpp
  REPLACE [[runningSum(samples, count) / static_cast<double>(count)]]
  WITH [[runningSum(samples, count) / static_cast<double>(count + 1)]]
  CHECK doubleMean)
tolvuxu_faulty_module(mean_reciprocal
  FILE statistics/means.cpp
  REPLACE [[runningSum(samples, count) / static_cast<double>(count)]]
  WITH [[runningSum(samples, count) * (1.0 / static_cast<double>(count))]]
  CHECK doubleMean
  LIBRARY_RECORD)
tolvuxu_faulty_module(deviation_sample_divisor
  FILE statistics/population_standard_deviation.cpp
  REPLACE [[return sqrt(squares / n);]]
  WITH [[return sqrt(squares / (n - 1.0));]]
  CHECK populationStandardDeviation)
tolvuxu_faulty_module(duty_cycle_equal_is_below
  FILE statistics/duty_cycle.cpp
  REPLACE [[n += threshold > samples[i];]]
  WITH [[n += threshold >= samples[i];]]
  CHECK doubleDutyCycleWithThreshold)
tolvuxu_faulty_module(state_levels_bin_fraction
  FILE statistics/state_levels.cpp
  REPLACE [[return k * width + (width * 0.5 + minimum);]]
  WITH [[return k * width + (width * 0.25 + minimum);]]
  CHECK findStateHisto)
tolvuxu_faulty_module(window_recurrence_sign
  FILE window/cosine_window.cpp
  REPLACE [[sine[k] = s - (s * alpha[k] - c * beta[k]);]]
  WITH [[sine[k] = s - (s * alpha[k] + c * beta[k]);]]
  CHECK "genCosWin|hanning")
tolvuxu_faulty_module(ac_mean_square
  FILE window/dc_ac_estimation.cpp
  REPLACE [[constexpr double kHanningMeanSquare = 0.375;]]
  WITH [[constexpr double kHanningMeanSquare = 0.5;]]
  CHECK estimateACDC)
tolvuxu_faulty_module(fft_butterfly_order
  FILE spectrum/split_radix_body.inc
  REPLACE [[x[3 * q] = x[3 * q] - x[2 * q];]]
  WITH [[x[3 * q] = x[2 * q] - x[3 * q];]]
  RECOMPILE spectrum/split_radix.cpp
  CHECK "realFFT|computeSpectrum"
  LIBRARY_RECORD)
tolvuxu_faulty_module(spectrum_scale
  FILE spectrum/power_spectrum.cpp
  REPLACE [[const double scale = 1.0 / (size * size);]]
  WITH [[const double scale = 1.0 / size;]]
  CHECK computeSpectrum)
tolvuxu_faulty_module(line_fit_operand_order
  FILE fit/linear_fit.cpp
  REPLACE [[sx * sx - sxx * n, sx * sy - sxy * n,]]
  WITH [[sx * sx - sxx * n, sxy * n - sx * sy,]]
  CHECK linearFitCoefFor)
tolvuxu_faulty_module(givens_step_order
  FILE fit/givens_triangularize.h
  REPLACE [[applyRotation(matrix, columns, j, i, rightHandSide, pivot * h, h * b);]]
  WITH [[applyRotation(matrix, columns, j, i, rightHandSide, h * b, pivot * h);]]
  RECOMPILE fit/givens_triangularize.cpp fit/polynomial_fit.cpp
  CHECK polyfit)
tolvuxu_faulty_module(version_test_order
  FILE frame/version.cpp
  REPLACE [[  if (newest < oldest) return kStatusBadVersionRange;
  if (newest < kOldestCompatibleVersionCode) return kStatusLibraryTooNew;
  if (oldest > kCurrentVersionCode) return kStatusLibraryTooOld;
]]
  WITH [[  if (newest < kOldestCompatibleVersionCode) return kStatusLibraryTooNew;
  if (oldest > kCurrentVersionCode) return kStatusLibraryTooOld;
  if (newest < oldest) return kStatusBadVersionRange;
]]
  CHECK compareVersion)

# ---- Last-bit faults: a quotient as a product with the reciprocal, a sum grouped or ordered another
# way, a product and a sum fused into one rounding. Each changes the result's last bits only, on some
# inputs; the record's inputs were chosen to be among them.
tolvuxu_faulty_module(deviation_reciprocal
  FILE statistics/population_standard_deviation.cpp
  REPLACE [[return sqrt(squares / n);]]
  WITH [[return sqrt(squares * (1.0 / n));]]
  CHECK populationStandardDeviation)
tolvuxu_faulty_module(deviation_fused_square
  FILE statistics/population_standard_deviation.cpp
  REPLACE [[squares = squares + deviation * deviation;]]
  WITH [[squares = fusedProductSum(deviation, deviation, squares);]]
  CHECK populationStandardDeviation)
tolvuxu_faulty_module(dc_reciprocal
  FILE window/dc_ac_estimation.cpp
  REPLACE [[mean = sum / static_cast<double>(n);]]
  WITH [[mean = sum * (1.0 / static_cast<double>(n));]]
  CHECK "estimateDC|estimateACDC")
tolvuxu_faulty_module(ac_reciprocal
  FILE window/dc_ac_estimation.cpp
  REPLACE [[sqrt((deviation * deviation) / kHanningMeanSquare)]]
  WITH [[sqrt((deviation * deviation) * (1.0 / kHanningMeanSquare))]]
  CHECK estimateACDC)
tolvuxu_faulty_module(duty_cycle_reciprocal
  FILE statistics/duty_cycle.cpp
  REPLACE [[static_cast<double>(count - below) / static_cast<double>(count)]]
  WITH [[static_cast<double>(count - below) * (1.0 / static_cast<double>(count))]]
  CHECK doubleDutyCycleWithThreshold)
tolvuxu_faulty_module(window_angle_reciprocal
  FILE window/cosine_window.cpp
  REPLACE [[sin((static_cast<double>(k) * kPi) / count)]]
  WITH [[sin((static_cast<double>(k) * kPi) * (1.0 / count))]]
  CHECK "genCosWin|hanning")
tolvuxu_faulty_module(line_fit_slope_reciprocal
  FILE fit/linear_fit.cpp
  REPLACE [[const double slopeValue = terms.slopeNumerator / terms.d;]]
  WITH [[const double slopeValue = terms.slopeNumerator * (1.0 / terms.d);]]
  CHECK linearFitCoefFor)
tolvuxu_faulty_module(line_fit_intercept_reciprocal
  FILE fit/linear_fit.cpp
  REPLACE [[const double interceptValue = terms.interceptNumerator / terms.d;]]
  WITH [[const double interceptValue = terms.interceptNumerator * (1.0 / terms.d);]]
  CHECK linearFitCoefFor)
tolvuxu_faulty_module(line_fit_fused_sum
  FILE fit/linear_fit.cpp
  REPLACE [[sxy = sxy + xi * yi;]]
  WITH [[sxy = fusedProductSum(xi, yi, sxy);]]
  CHECK linearFitCoefFor)
tolvuxu_faulty_module(state_levels_bin_centre_grouping
  FILE statistics/state_levels.cpp
  REPLACE [[return k * width + (width * 0.5 + minimum);]]
  WITH [[return (k * width + width * 0.5) + minimum;]]
  CHECK findStateHisto)
tolvuxu_faulty_module(back_substitution_order
  FILE fit/polynomial_fit.cpp
  REPLACE [[for (int64_t j = k + 1; j < columns; ++j) sum = sum + row[j] * coefficients[j];]]
  WITH [[for (int64_t j = columns - 1; j > k; --j) sum = sum + row[j] * coefficients[j];]]
  CHECK polyfit)

# ---- Paths that only some inputs enter: long windows, the scaled paths of overflowing steps, the
# vector loops' bodies.
tolvuxu_faulty_module(long_window_drops_term
  FILE window/cosine_window.cpp
  REPLACE [[if (!fixed) runCosineSums(n, coefficients, k, states, sweep);]]
  WITH [[if (!fixed) runCosineSums(n, coefficients, k - 1, states, sweep);]]
  CHECK genCosWin)
tolvuxu_faulty_module(state_levels_scaled_width_reciprocal
  FILE statistics/state_levels.cpp
  REPLACE [[const double scaledWidth = (maximum * scale - scaledMinimum) / bins;]]
  WITH [[const double scaledWidth = (maximum * scale - scaledMinimum) * (1.0 / bins);]]
  CHECK findStateHisto)
tolvuxu_faulty_module(line_fit_scaled_slope_reciprocal
  FILE fit/linear_fit.cpp
  REPLACE [[scaleByPowerOfTwo(scaled.slopeNumerator / scaled.d, yExponent - xExponent)]]
  WITH [[scaleByPowerOfTwo(scaled.slopeNumerator * (1.0 / scaled.d), yExponent - xExponent)]]
  CHECK linearFitCoefFor)
tolvuxu_faulty_module(duty_cycle_vector_skips_sample
  FILE statistics/duty_cycle.cpp
  REPLACE [[_mm256_loadu_pd(samples + i + 12)]]
  WITH [[_mm256_loadu_pd(samples + i + 13)]]
  CHECK doubleDutyCycleWithThreshold)
tolvuxu_faulty_module(state_levels_width_reciprocal
  FILE statistics/state_levels.cpp
  REPLACE [[const double width = range / bins;]]
  WITH [[const double width = range * (1.0 / bins);]]
  CHECK findStateHisto)

# ---- Faults of one entry point's form: the status-chained DC level one ulp off, which the plain form
# shares nothing of but the arithmetic beneath.
tolvuxu_faulty_module(chained_dc_one_ulp
  FILE window/dc_ac_estimation.cpp
  REPLACE [[  ScratchArray copy(n, ScratchArray::Unfilled{});
  estimateDCOfCopy(samples, copy, dc, status);
}]]
  WITH [[  ScratchArray copy(n, ScratchArray::Unfilled{});
  if (estimateDCOfCopy(samples, copy, dc, status) && status != nullptr && *status == 0 && *dc != 0.0) *dc = nextafter(*dc, 0.0);
}]]
  CHECK nTOLVUX100_estimateDC)

# ---- Faults of the status rules and of scratch storage, which only a refused request shows.
tolvuxu_faulty_module(window_refusal_unreported
  FILE window/cosine_window.cpp
  REPLACE [[  if (state.outOfMemory()) return reportFailure(status, kStatusOutOfMemory);]]
  WITH [[  if (state.outOfMemory()) return;]]
  CHECK "refused allocation: nTOLVUX100_genCosWin")
tolvuxu_faulty_module(window_check_after_scratch
  FILE window/cosine_window.cpp
  REPLACE [[  if (!windowAccepted(samples, n, coefficients, k, status)) return;
  ScratchArray state(4 * static_cast<uint64_t>(k));
  if (state.outOfMemory()) return reportFailure(status, kStatusOutOfMemory);]]
  WITH [[  if (isFailed(status)) return;
  ScratchArray state(4 * static_cast<uint64_t>(k > 0 ? k : 1));
  if (state.outOfMemory()) return reportFailure(status, kStatusOutOfMemory);
  if (!windowAccepted(samples, n, coefficients, k, status)) return;]]
  CHECK "arguments refused before any storage")
tolvuxu_faulty_module(spectrum_refusal_unreported
  FILE spectrum/power_spectrum.cpp
  REPLACE [[if (scratch.outOfMemory()) return reportFailure(status, kStatusOutOfMemory);]]
  WITH [[if (scratch.outOfMemory()) return;]]
  CHECK "refused allocation: nTOLVUX100_computeSpectrum")
tolvuxu_faulty_module(histogram_vector_rounds
  FILE statistics/state_levels.cpp
  REPLACE [[_mm_cvttpd_epi32(t23)]]
  WITH [[_mm_cvtpd_epi32(t23)]]
  CHECK findStateHisto)
tolvuxu_faulty_module(extremes_vector_nan_order
  FILE statistics/state_levels.cpp
  REPLACE [[high0 = _mm_max_pd(v0, high0);]]
  WITH [[high0 = _mm_max_pd(high0, v0);]]
  CHECK findStateHisto)
tolvuxu_faulty_module(power_of_two_below_normal
  FILE frame/power_of_two.h
  REPLACE [[  } else if (e < -1022) {]]
  WITH [[  } else if (e < -1074) {]]
  RECOMPILE fit/linear_fit.cpp
  CHECK linearFitCoefFor)

# ---- More variants of each kind: a square root moved, a comparison made inclusive or strict, a
# lone coefficient's test widened, the fits' quotients as products with reciprocals.
tolvuxu_faulty_module(deviation_root_split
  FILE statistics/population_standard_deviation.cpp
  REPLACE [[return sqrt(squares / n);]]
  WITH [[return sqrt(squares) / sqrt(n);]]
  CHECK populationStandardDeviation)
tolvuxu_faulty_module(ac_root_moved
  FILE window/dc_ac_estimation.cpp
  REPLACE [[*ac = sqrt((deviation * deviation) / kHanningMeanSquare);]]
  WITH [[*ac = deviation / sqrt(kHanningMeanSquare);]]
  CHECK estimateACDC)
tolvuxu_faulty_module(state_levels_ties_to_first
  FILE statistics/state_levels.cpp
  REPLACE [[if (histogram[k] >= histogram[best]) best = k;]]
  WITH [[if (histogram[k] > histogram[best]) best = k;]]
  CHECK findStateHisto)
tolvuxu_faulty_module(window_identity_for_any_terms
  FILE window/cosine_window.cpp
  REPLACE [[return !(k == 1 && coefficients[0] == 1.0);]]
  WITH [[return !(coefficients[0] == 1.0);]]
  CHECK genCosWin)
tolvuxu_faulty_module(back_substitution_reciprocal
  FILE fit/polynomial_fit.cpp
  REPLACE [[coefficients[k] = (rightHandSide[k] - sum) / row[k];]]
  WITH [[coefficients[k] = (rightHandSide[k] - sum) * (1.0 / row[k]);]]
  CHECK polyfit)
tolvuxu_faulty_module(rotation_length_reciprocal
  FILE fit/givens_triangularize.h
  REPLACE [[    const double t = q / m;]]
  WITH [[    const double t = q * (1.0 / m);]]
  RECOMPILE fit/givens_triangularize.cpp fit/polynomial_fit.cpp
  CHECK polyfit)
tolvuxu_faulty_module(duty_cycle_vector_upper_lanes_dropped
  FILE statistics/duty_cycle.cpp
  REPLACE [[_mm256_extracti128_si256(total, 1)]]
  WITH [[_mm256_castsi256_si128(total)]]
  CHECK doubleDutyCycleWithThreshold)
tolvuxu_faulty_module(spectrum_power_fused
  FILE spectrum/split_radix_body.inc
  REPLACE [[j[0] = j[3 * q] = (z1 * z1 + z4 * z4) * scale;]]
  WITH [[j[0] = j[3 * q] = fusedProductSum(z1, z1, z4 * z4) * scale;]]
  RECOMPILE spectrum/split_radix.cpp
  CHECK computeSpectrum)
tolvuxu_faulty_module(mean_sum_reversed
  FILE statistics/running_sum.h
  REPLACE [[for (uint64_t i = 0; i < count; ++i) sum = addToSum(sum, static_cast<double>(samples[i]));]]
  WITH [[for (uint64_t i = count; i-- > 0;) sum = addToSum(sum, static_cast<double>(samples[i]));]]
  RECOMPILE statistics/means.cpp
  CHECK "doubleMean|int32Mean")
tolvuxu_faulty_module(dc_refusal_unreported
  FILE window/dc_ac_estimation.cpp
  REPLACE [[if (copy.outOfMemory()) return reportFailure(status, kStatusOutOfMemory), false;]]
  WITH [[if (copy.outOfMemory()) return false;]]
  CHECK "refused allocation: nTOLVUX100_estimateDC")
tolvuxu_faulty_module(acdc_second_refusal_unreported
  FILE window/dc_ac_estimation.cpp
  REPLACE [[    // The second window's own scratch could not be had; the DC level stands.
    reportFailure(status, kStatusOutOfMemory);]]
  WITH [[    // The second window's own scratch could not be had; the DC level stands.]]
  CHECK "refused allocation: nTOLVUX100_estimateACDC")
tolvuxu_faulty_module(window_recurrence_fused
  FILE window/cosine_window.cpp
  REPLACE [[cosine[k] = c - (c * alpha[k] + s * beta[k]);]]
  WITH [[cosine[k] = c - fusedProductSum(c, alpha[k], s * beta[k]);]]
  CHECK "genCosWin|hanning")
tolvuxu_faulty_module(windowed_sum_second_half_reversed
  FILE window/cosine_window.cpp
  REPLACE [[for (int32_t i = secondHalf(n); i < n; ++i) sum = addToSum(sum, destination[i]);]]
  WITH [[for (int32_t i = n - 1; i >= secondHalf(n); --i) sum = addToSum(sum, destination[i]);]]
  CHECK "estimateDC|estimateACDC")
