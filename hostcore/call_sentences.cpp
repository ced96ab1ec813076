// Sentences after a call. See call_sentences.h.
#include "hostcore/call_sentences.h"

#include <string>

#include "host/host_abi.h"
#include "hostcore/length_limit.h"
#include "hostcore/messages.h"

namespace hostcore {

std::string refusal_sentence(const std::string &status_text, int32_t status, std::size_t length,
                             std::size_t rows, const MessageBooks &messages) {
  std::string text = status_text;
  // The longest usable length is offered only for the memory status with a known length, and only
  // when length_refusal finds one.
  if (status == KELI_STATUS_NO_MEMORY && length > 0) {
    const std::string limit = length_refusal(length, rows);
    if (!limit.empty()) text += ": " + limit;
  }
  text += " (status " + std::to_string(status) + ")";
  for (int i = 0; i < messages.count; ++i) {
    const Message &m = messages.kept[i];
    text += "; the module reported: " + describe_message(m.code_a, m.code_b);
  }
  return text;
}

std::string take_faults(Core &core) {
  std::string text;
  // Faults are joined in the order they were seen and then cleared, so each one is reported once.
  for (const std::string &fault : core.faults_seen) text += (text.empty() ? "" : "; ") + fault;
  core.faults_seen.clear();
  return text;
}

std::string call_faults(Core &core, int ran, int32_t status, const std::string &error) {
  std::string faults = take_faults(core);
  // core_call's own error comes first when it ran nothing, and its status is then not looked at.
  if (ran != 0) faults = error + (faults.empty() ? "" : "; " + faults);
  // A status of 0 with no fault and no created result is itself a fault.
  if (ran == 0 && status == KELI_STATUS_OK && faults.empty() && !core_result_created(core))
    faults = "the module reported success without creating its result";
  return faults;
}

}  // namespace hostcore
