// Known answers: the results that pass through no sine or cosine, held to answers kept here as
// hexadecimal literals. The answers come from the reference implementations (reference/), never from
// the library under test; the tool's suite recomputes every one of them from those references.
#include "tolvuxu.h"
#include "validation.h"

namespace tolvux::internal::validation {

Section knownAnswers() {
  Section section{"known_answers", "Known answers", {}};
  const double samples[] = {0.1, 0.2, 0.7};
  double mean = 0.0;
  int32_t status = 0;
  nTOLVUX100_doubleMean(samples, 3, &mean, &status);
  section.checks.push_back(sameBits("doubleMean of 0.1, 0.2, 0.7", 0x1.5555555555555p-2, mean));
  return section;
}

}  // namespace tolvux::internal::validation
