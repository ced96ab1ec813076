/*
 * Turns an input file's bytes into the values a command works on. read_signal tries the audio
 * reader first when the input kind is auto or audio, then raw little-endian numbers when a raw
 * kind is set, and otherwise reads the text as a table, from which a column can be chosen by its
 * place or by its header name. read_spectrum reads a text table of coefficient pairs together with
 * the signal length they came from. Both text paths go through read_text, which frees bytes once
 * they are parsed, and each refusal sets *error and returns Failure::kInput.
 */
#include "kelhost/read_signal.h"

#include <cmath>
#include <utility>

#include "kelhost/print_matrix.h"
#include "kelhost/read_audio.h"
#include "kelhost/read_raw.h"
#include "kelhost/read_table.h"

namespace kelhost {

namespace {

// Sets *error and returns kInput in one step, so a caller can write return refuse(...).
Failure refuse(std::string *error, std::string sentence) {
  *error = std::move(sentence);
  return Failure::kInput;
}

// Gives the name:line prefix of every message about one line of the file.
std::string at_line(const std::string &name, std::size_t line) { return name + ":" + std::to_string(line); }

// Reads bytes as a table under the options' header and delimiter rules. On failure the message is
// placed as name:line:column.
Failure read_text(const Options &options, const std::string &name, std::string &bytes, Table *table,
                  std::string *error, std::size_t part_bytes) {
  TableRules rules;
  rules.skip_header = options.skip_header;
  rules.delimiter = options.delimiter;
  rules.part_bytes = part_bytes;
  ReadError where;
  if (!read_table(bytes, rules, table, &where)) {
    return refuse(error, at_line(name, where.line) + ":" + std::to_string(where.column) + ": " + where.message);
  }
  // Reached only after a successful read, so bytes is kept as it was when the read fails.
  bytes = std::string();  // the numbers are all that is needed from here on
  return Failure::kNone;
}

// The names of the header, for a message: "time", "value" ("" shown as
// such). They are the file's bytes: quoted as a token is, so that no byte
// of them reaches the terminal raw.
std::string name_list(const std::vector<std::string> &names) {
  std::string list;
  for (const std::string &n : names) list += (list.empty() ? "" : ", ") + quote_token(n);
  return list;
}

// The place (from 1) of the column --column names; Failure::kInput when the
// header names none such.
Failure column_of(const Options &options, const std::string &name, const Table &table, std::size_t *column,
                  std::string *error) {
  // Without a name, the place from --column is used as given; a place beyond the table's columns
  // is caught later by table_column.
  if (options.column_name.empty()) {
    *column = options.column;
    return Failure::kNone;
  }
  if (table.names.empty()) {
    return refuse(error, "--column " + options.column_name + " picks a column by its name, but " + name +
                             " has no header line of names; give the column's place (--column 1 = the first)");
  }
  // A name is used only when the first run of lines holds one value for each header name. With
  // three names but four values a line, a match could point at a shifted column.
  if (!table.runs.empty() && table.runs[0].per_line != table.names.size()) {
    return refuse(error, at_line(name, table.runs[0].line) + ": this line holds " +
                             std::to_string(table.runs[0].per_line) + " values, but the header names " +
                             std::to_string(table.names.size()) + " columns, so --column " + options.column_name +
                             " could pick the wrong one");
  }
  // When the header repeats a name, the first column that bears it wins. The place returned counts
  // from 1.
  for (std::size_t c = 0; c < table.names.size(); ++c) {
    if (table.names[c] == options.column_name) {
      *column = c + 1;
      return Failure::kNone;
    }
  }
  return refuse(error, "--column " + options.column_name + ": the header of " + name +
                           " names no such column; it names " + name_list(table.names));
}

}  // namespace

Failure read_signal(const Options &options, const std::string &name, std::string &bytes, Signal *signal,
                    std::string *error, std::size_t part_bytes) {
  InputKind kind = options.input;
  // Either --column K or --column NAME counts as given, since column 0 means that no place was
  // given.
  const bool column_given = options.column != 0 || !options.column_name.empty();
  // A forced raw or text kind skips the audio reader entirely.
  if (kind == InputKind::kAuto || kind == InputKind::kAudio) {
    AudioSignal audio;
    switch (read_audio(bytes, options.channel, &audio, error)) {
      case AudioRead::kOk:
        // Text-only options are refused for an audio file rather than silently ignored.
        if (column_given)
          return refuse(error, "--column applies to text input only; " + name + " is audio: choose a channel "
                               "with --channel K");
        if (options.delimiter != 0)
          return refuse(error, "--delimiter applies to text input only; " + name + " is audio");
        signal->values = std::move(audio.samples);
        signal->file_rate = audio.rate;
        signal->warning = std::move(audio.warning);
        // Records channel 1 when no channel was given.
        signal->channel = options.channel != 0 ? options.channel : 1;
        return Failure::kNone;
      case AudioRead::kFailed:
        // read_audio has already set *error to the reason; the file's name is put in front of it.
        return refuse(error, name + " " + *error);
      case AudioRead::kNotAudio:
        if (kind == InputKind::kAudio) {
          return refuse(error, audio_available() ? name + " is no audio file that libsndfile reads"
                                                 : "this kelhost was built without libsndfile and reads no audio");
        }
        // With auto input, a file that is not audio falls through to being read as text.
        kind = InputKind::kText;
        break;
    }
  }
  // Reached only for input that is not audio, because a successful audio read has already
  // returned.
  if (options.channel != 0)
    return refuse(error, "--channel applies to audio input only; " + name + " is not audio");
  // Any kind left here other than text is a raw one. Anything that is neither f64 nor f32 is taken
  // as s16.
  if (kind != InputKind::kText) {
    const RawKind raw = kind == InputKind::kF64   ? RawKind::kF64
                        : kind == InputKind::kF32 ? RawKind::kF32
                                                  : RawKind::kS16;
    std::string why;
    // read_raw checks the length before it appends anything, so a refused file adds no values.
    if (!read_raw(bytes, raw, &signal->values, &why)) return refuse(error, name + " " + why);
    return Failure::kNone;
  }

  Table table;
  if (const Failure failure = read_text(options, name, bytes, &table, error, part_bytes); failure != Failure::kNone)
    return failure;
  if (column_given) {
    std::size_t column = 0;
    if (const Failure failure = column_of(options, name, table, &column, error); failure != Failure::kNone)
      return failure;
    std::size_t line = 0;
    // On failure, table_column reports in line the first line that lacks the column.
    if (!table_column(table, column, &signal->values, &line)) {
      return refuse(error, at_line(name, line) + ": this line has no column " + std::to_string(column) +
                               (options.column_name.empty() ? "" : " (" + options.column_name + ")"));
    }
    return Failure::kNone;
  }
  // One value a line, or all values on one line: a vector. Anything else is
  // a table whose columns would be merged into one signal.
  if (table.runs.size() > 1 || (table.runs.size() == 1 && table.runs[0].lines > 1)) {
    // Reached when there are several runs, or one run of several lines. A run of one value a line
    // passes, so only a run with more values a line is refused, e.g. two lines of "1 2". A single
    // line of many values is one run of one line and never gets here.
    for (const LineRun &run : table.runs) {
      if (run.per_line > 1) {
        return refuse(error, at_line(name, run.line) + ": this line holds " + std::to_string(run.per_line) +
                                 " values: the input is a table of several columns, not one signal; choose a "
                                 "column with --column K (1 = the first) or --column NAME");
      }
    }
  }
  // Moves the values out of the table rather than copying them.
  signal->values = std::move(table.values);
  return Failure::kNone;
}

Failure read_spectrum(const Options &options, const std::string &name, std::string &bytes,
                      std::vector<double> *values, std::size_t *length, std::string *error,
                      std::size_t part_bytes) {
  Table table;
  if (const Failure failure = read_text(options, name, bytes, &table, error, part_bytes); failure != Failure::kNone)
    return failure;

  // Columns found by their header names (fft's csv output, and its output
  // with --rate, --scale or --db) when the header names as many columns as
  // the first line holds; else the first two.
  std::size_t re = 1, im = 2, n_column = 0;
  // Without a header that names both re and im, every line must hold exactly two values: the real
  // part, then the imaginary part.
  std::size_t width = 2;
  const std::vector<std::string> &names = table.names;
  // The header's names are used only when there are as many of them as the first run's values a
  // line.
  const bool names_fit = !table.runs.empty() && table.runs[0].per_line == names.size();
  if (names_fit) {
    std::size_t found_re = 0, found_im = 0;
    for (std::size_t c = 0; c < names.size(); ++c) {
      if (names[c] == "re") found_re = c + 1;
      if (names[c] == "im") found_im = c + 1;
      if (names[c] == kLengthColumn) n_column = c + 1;
    }
    if (found_re != 0 && found_im != 0) {
      re = found_re;
      im = found_im;
      width = names.size();
    } else {
      // Without both re and im, the length column is dropped too, so a header naming only n does
      // not select it.
      n_column = 0;
    }
  }
  // Every run must hold width values a line, because the rows below are read at fixed strides of
  // width.
  for (const LineRun &run : table.runs) {
    const std::size_t found = run.per_line;
    if (found != width) {
      std::string text = at_line(name, run.line) + ": expected " + std::to_string(width) +
                         " values on this line (" +
                         (width == 2 ? std::string("the real and the imaginary part of one coefficient")
                                     : "one value for each column of the header") +
                         "), found " + std::to_string(found);
      // Three or more values where two were expected points to fft's extra columns written without
      // their header line.
      if (width == 2 && found >= 3) {
        text += "; fft's output with --rate, --scale or --db reads back only with its header line of column "
                "names (\"# freq re im ...\"; csv: \"re,im,n\" too): keep it, or run fft without them";
      }
      return refuse(error, text);
    }
  }
  // The division is exact, since every line was checked to hold width values.
  const std::size_t rows = table.values.size() / width;

  // The csv column n: the same whole length on every row.
  std::size_t column_length = 0;
  for (std::size_t row = 0; n_column != 0 && row < rows; ++row) {
    const double v = table.values[row * width + n_column - 1];
    // Accepts whole numbers from 1 to 2^53, the largest range in which every whole number is
    // exactly a double. NaN fails the comparisons and is refused.
    const bool whole = v >= 1.0 && v <= 9007199254740992.0 && v == std::floor(v);
    if (!whole) {
      return refuse(error, name + ": row " + std::to_string(row + 1) + " of the values holds " +
                               std::to_string(v) + " in column n, which is not a signal's length");
    }
    if (row == 0) {
      column_length = static_cast<std::size_t>(v);
    } else if (static_cast<std::size_t>(v) != column_length) {
      return refuse(error, name + ": row " + std::to_string(row + 1) + " of the values holds n = " +
                               std::to_string(static_cast<std::size_t>(v)) + ", but the first row holds n = " +
                               std::to_string(column_length) + ": the rows are not of one spectrum");
    }
  }
  // A length written in a "# n =" line must agree with the column's length when both are present.
  if (column_length != 0 && table.length_note && *table.length_note != column_length) {
    return refuse(error, name + ": the line \"# n = " + std::to_string(*table.length_note) +
                             "\" and the column n (" + std::to_string(column_length) + ") disagree");
  }
  *length = options.length != 0 ? options.length
            : column_length != 0 ? column_length
                                 : table.length_note.value_or(0);

  // Two values a row, the real part and then the imaginary part, taken from columns re and im.
  // These count from 1, hence the - 1.
  values->reserve(rows * 2);
  for (std::size_t row = 0; row < rows; ++row) {
    values->push_back(table.values[row * width + re - 1]);
    values->push_back(table.values[row * width + im - 1]);
  }
  return Failure::kNone;
}

}  // namespace kelhost
