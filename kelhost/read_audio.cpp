#include "kelhost/read_audio.h"

#ifdef KELHOST_HAVE_SNDFILE
#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>

#include "kelhost/audio_header.h"
#endif

namespace kelhost {

#ifdef KELHOST_HAVE_SNDFILE

namespace {

// The bytes as a read-only file for libsndfile.
struct Memory {
  std::string_view bytes;
  sf_count_t at = 0;
};

sf_count_t memory_length(void *user) {
  return static_cast<sf_count_t>(static_cast<Memory *>(user)->bytes.size());
}

sf_count_t memory_seek(sf_count_t offset, int whence, void *user) {
  Memory &m = *static_cast<Memory *>(user);
  const auto size = static_cast<sf_count_t>(m.bytes.size());
  sf_count_t to = offset;
  if (whence == SEEK_CUR) to = m.at + offset;
  if (whence == SEEK_END) to = size + offset;
  if (to < 0 || to > size) return -1;
  m.at = to;
  return m.at;
}

sf_count_t memory_read(void *out, sf_count_t count, void *user) {
  Memory &m = *static_cast<Memory *>(user);
  const sf_count_t left = static_cast<sf_count_t>(m.bytes.size()) - m.at;
  const sf_count_t n = count < left ? count : left;
  if (n <= 0) return 0;
  std::memcpy(out, m.bytes.data() + m.at, static_cast<std::size_t>(n));
  m.at += n;
  return n;
}

sf_count_t memory_write(const void *, sf_count_t, void *) { return 0; }

sf_count_t memory_tell(void *user) { return static_cast<Memory *>(user)->at; }

std::string format_name(int format) {
  std::string text;
  for (const int part : {format & SF_FORMAT_TYPEMASK, format & SF_FORMAT_SUBMASK}) {
    SF_FORMAT_INFO info{};
    info.format = part;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) == 0 && info.name != nullptr) {
      if (!text.empty()) text += ", ";
      text += info.name;
    }
  }
  return text;
}

// libsndfile's sentence for the last failed open, as a clause: "channel
// count is zero".
std::string open_error() {
  std::string text = sf_strerror(nullptr);
  while (!text.empty() && (text.back() == '.' || text.back() == ' ' || text.back() == '\n')) text.pop_back();
  if (text.size() > 1 && std::isupper(static_cast<unsigned char>(text[0])) &&
      std::islower(static_cast<unsigned char>(text[1])))
    text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

}  // namespace

bool audio_available() { return true; }

AudioRead read_audio(std::string_view bytes, std::size_t channel, AudioSignal *signal, std::string *error) {
  Memory memory{bytes, 0};
  SF_VIRTUAL_IO io{memory_length, memory_seek, memory_read, memory_write, memory_tell};
  SF_INFO info{};
  SNDFILE *file = sf_open_virtual(&io, SFM_READ, &info, &memory);
  if (file == nullptr) {
    const std::string_view signature = audio_signature(bytes);
    if (signature.empty()) return AudioRead::kNotAudio;
    *error = "has the signature of " + std::string(signature) + " audio, but libsndfile cannot read it: " +
             open_error();
    return AudioRead::kFailed;
  }

  *signal = AudioSignal{};
  signal->rate = static_cast<double>(info.samplerate);
  signal->channels = info.channels;
  signal->format = format_name(info.format);
  auto fail = [&](std::string text) {
    *error = std::move(text);
    sf_close(file);
    return AudioRead::kFailed;
  };
  const auto channels = static_cast<std::size_t>(info.channels);
  if (channel == 0 && channels > 1) {
    return fail("is audio of " + std::to_string(channels) +
                " channels; choose one with --channel K (1 = the first)");
  }
  if (channel > channels) {
    return fail("is audio of " + std::to_string(channels) + (channels == 1 ? " channel" : " channels") +
                ", there is no channel " + std::to_string(channel));
  }
  const std::size_t pick = channel == 0 ? 0 : channel - 1;
  sf_command(file, SFC_SET_NORM_DOUBLE, nullptr, SF_TRUE);

  // The frames the header promises: libsndfile's count is what the data
  // holds for a WAV or AIFF file cut short, and SF_COUNT_MAX when a stream
  // (a corrupt Ogg) does not say; neither is a length to trust.
  std::optional<uint64_t> promised = header_frames(bytes);
  if (!promised && info.frames > 0 && info.frames < SF_COUNT_MAX) promised = static_cast<uint64_t>(info.frames);

  // In blocks of frames, reserving at most one sample a byte of the file: a
  // count beyond that is a lie (SF_COUNT_MAX from a corrupt Ogg) or a
  // compressed stream, which grows the vector as it goes.
  constexpr sf_count_t kFrames = 4096;
  std::vector<double> block(static_cast<std::size_t>(kFrames) * channels);
  if (info.frames > 0)
    signal->samples.reserve(static_cast<std::size_t>(std::min(info.frames, static_cast<sf_count_t>(bytes.size()))));
  for (;;) {
    const sf_count_t got = sf_readf_double(file, block.data(), kFrames);
    if (got <= 0) break;
    for (sf_count_t f = 0; f < got; ++f)
      signal->samples.push_back(block[static_cast<std::size_t>(f) * channels + pick]);
  }
  const std::size_t read = signal->samples.size();
  const bool short_data = promised && read < *promised;
  std::string reason;
  if (sf_error(file) != SF_ERR_NO_ERROR) {
    reason = sf_strerror(file);
    // A decoder that loses its way where the data ends early is a file cut
    // short: what came before is read, and the warning says why it stopped.
    if (read == 0 || !short_data) return fail("is audio that cannot be read: " + reason);
  }
  if (read == 0) {
    return fail("is audio (" + signal->format + ") in which libsndfile finds no frame to read" +
                (info.frames == SF_COUNT_MAX ? " (its length is unknown: a damaged stream?)" : ""));
  }
  if (short_data) {
    signal->warning = "holds " + std::to_string(*promised) + " frames by its header, but its data stops after " +
                      std::to_string(read) + (reason.empty() ? "" : " (libsndfile: " + reason + ")") +
                      "; the " + std::to_string(read) + " frames there are read";
  }
  sf_close(file);
  return AudioRead::kOk;
}

#else

bool audio_available() { return false; }

AudioRead read_audio(std::string_view, std::size_t, AudioSignal *, std::string *) { return AudioRead::kNotAudio; }

#endif

}  // namespace kelhost
