// Every output bit of "FFT" and "IFFT", pinned: each row of the digest table
// (tests/module/output_digests.h) is called through the reference host and
// the digest of its status, shape and result bits compared with the one
// stored for this target in output_digests.txt.
//
// The module's bits depend on its own arithmetic and on the C library's sin,
// cos, log and pow. The stored digests hold where the C library gives the
// same results as on the machine that wrote them; that is checked by the
// fingerprint stored with them. Where the fingerprint differs, the digests
// are skipped with a message (the bit-for-bit kernel tests still run). After a
// deliberate change of output bits, or for a new row, regenerate the file with
// scripts/update_output_digests.sh and say why in the commit.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>

#include "tests/module/module_fixture.h"
#include "tests/module/output_digests.h"

namespace digests {
// Failure messages name the row, not its bytes.
inline void PrintTo(const Row &row, std::ostream *os) { *os << row.name; }
}  // namespace digests

namespace {

struct Stored {
  bool found = false;             // the file names this target
  std::string fingerprint;
  std::map<std::string, std::string> digests;  // row name -> 16 hex digits
};

const Stored &stored() {
  static const Stored s = [] {
    Stored out;
    std::ifstream in(KELIFFT_DIGEST_FILE);
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream words(line);
      std::string a, b, c;
      words >> a >> b >> c;
      if (a == "fingerprint" && b == digests::kTarget) {
        out.found = true;
        out.fingerprint = c;
      } else if (a == digests::kTarget) {
        out.digests[b] = c;
      }
    }
    return out;
  }();
  return s;
}

const std::string &fingerprint_here() {
  static const std::string f = support::hex64(support::libm_fingerprint());
  return f;
}

class OutputDigestTest : public kelitest::ModuleTest,
                         public testing::WithParamInterface<digests::Row> {};

TEST_P(OutputDigestTest, SameBitsAsStored) {
  const digests::Row &row = GetParam();
  const Stored &s = stored();
  ASSERT_TRUE(s.found) << "no digests for target " << digests::kTarget << " in "
                       << KELIFFT_DIGEST_FILE << ": run scripts/update_output_digests.sh";
  if (s.fingerprint != fingerprint_here()) {
    GTEST_SKIP() << "the C library's sin/cos/log/pow differ from those the stored digests were "
                    "made with (fingerprint "
                 << fingerprint_here() << ", stored " << s.fingerprint << " for "
                 << digests::kTarget << "): output bits not comparable on this machine";
  }
  const auto it = s.digests.find(row.name);
  ASSERT_NE(it, s.digests.end()) << "no stored digest for " << row.name
                                 << ": run scripts/update_output_digests.sh";
  uint64_t digest = 0;
  std::string error;
  ASSERT_TRUE(digests::row_digest(host_, row, &digest, &error)) << error;
  EXPECT_EQ(support::hex64(digest), it->second)
      << row.function << " of " << row.name << ": output bits changed";
}

INSTANTIATE_TEST_SUITE_P(Rows, OutputDigestTest, testing::ValuesIn(digests::kRows),
                         [](const testing::TestParamInfo<digests::Row> &info) {
                           return std::string(info.param.name);
                         });

// The file holds no digest for a row the table no longer has: a renamed row
// would otherwise leave its old digest behind unchecked.
TEST(OutputDigestFileTest, EveryStoredRowIsInTheTable) {
  for (const auto &[name, digest] : stored().digests) {
    bool known = false;
    for (const digests::Row &row : digests::kRows) known = known || name == row.name;
    EXPECT_TRUE(known) << name << " is stored but not in the table";
  }
}

}  // namespace
