/*
 * Loads the module the way a transform does, through open_module, then appends to *out a column of
 * labelled lines read from the host's module info, each label padded to 16 columns so the values
 * line up. The function list follows its count, one indented line per function.
 */
#include "kelhost/info_command.h"

#include <cstdio>
#include <string_view>

#include "kelhost/transform_call.h"
#include "refhost/refhost.h"

namespace kelhost {

Failure describe_module(const Options &options, std::string *out, Notes *notes) {
  refhost::Host host;
  std::string path;
  if (const Failure failure = open_module(options, host, &path, notes); failure != Failure::kNone) return failure;
  const refhost::ModuleInfo &info = host.info;

  auto line = [out](std::string_view label, const std::string &value) {
    out->append(label).append(value).append("\n");
  };
  char magic[16];
  // "0x" plus eight hex digits and the terminating zero fit in 11 of the 16 bytes.
  std::snprintf(magic, sizeof magic, "0x%08X", KELI_MAGIC);
  line("module          ", path);
  line("key text        ", std::string(KELI_KEY_TEXT) + " (checked), magic word " + magic);
  line("short release   ", info.short_release);
  line("full release    ", info.full_release);
  line("build date      ", info.build_date);
  line("version text    ", info.version_text);
  // The notice's later lines go under its first.
  std::string notice = info.notice;
  // Each replacement inserts a newline and 16 blanks, 17 characters, so the next search starts
  // past that indent. For "a\nb" the newline at 1 becomes an indented line break and the search
  // resumes at 18.
  for (std::size_t at = notice.find('\n'); at != std::string::npos; at = notice.find('\n', at + 17))
    notice.replace(at, 1, "\n                ");
  line("notice          ", notice);
  line("module name     ", "\"" + info.module_name + "\"");
  line("functions       ", std::to_string(info.functions.size()));
  for (const refhost::FunctionInfo &f : info.functions) {
    std::string name = f.name;
    // Names shorter than 14 are padded so the counts align; longer names push their counts right.
    if (name.size() < 14) name.resize(14, ' ');
    line("  ", name + std::to_string(f.arguments) + (f.arguments == 1 ? " argument, " : " arguments, ") +
                   std::to_string(f.results) + (f.results == 1 ? " result" : " results"));
  }
  return Failure::kNone;
}

}  // namespace kelhost
