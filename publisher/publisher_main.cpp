// vanto-publisher: the publisher's command for signed catalogues. Signing is an offline step:
// run it on the machine that keeps the private key, never on a mirror.
//
//   vanto-publisher keygen KEY_FILE PUBLIC_KEY_FILE
//   vanto-publisher public-key KEY_FILE
//   vanto-publisher sign KEY_FILE CATALOGUE [--package PACKAGE]
//   vanto-publisher verify PUBLIC_KEY_FILE CATALOGUE [SIGNATURE]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lobby/update/catalogue_trust.h"
#include "lobby/update/sha256.h"
#include "publisher/catalogue_signing.h"
#include "publisher/publisher_keys.h"

namespace vanto {
namespace {

// Printed on stderr when a command gets the wrong arguments, and on stdout for an unknown command
// or help.
const char kUsage[] =
    "usage:\n"
    "  vanto-publisher keygen KEY_FILE PUBLIC_KEY_FILE\n"
    "      makes a new key pair; KEY_FILE (the private key) is readable by its owner only\n"
    "  vanto-publisher public-key KEY_FILE\n"
    "      prints the public key (the value for -DVANTO_PUBLISHER_KEY)\n"
    "  vanto-publisher sign KEY_FILE CATALOGUE [--package PACKAGE]\n"
    "      writes CATALOGUE.sig; with --package first sets [Version] NewVTZoruSha256 in\n"
    "      CATALOGUE to the package's SHA-256\n"
    "  vanto-publisher verify PUBLIC_KEY_FILE CATALOGUE [SIGNATURE]\n"
    "      checks CATALOGUE against SIGNATURE (default CATALOGUE.sig) as the lobby does\n";

// Key and signature files are one short line: anything larger is not one.
const size_t kMaxLineFile = 4096;
// A catalogue is read whole into memory, so its size is capped too.
const size_t kMaxCatalogue = 64 * 1024 * 1024;

// Returns 1, the exit status of a failed command, so each command can end with return Fail(...).
int Fail(const std::string& message) {
  std::fprintf(stderr, "vanto-publisher: %s\n", message.c_str());
  return 1;
}

// Returns false when the file cannot be opened or is larger than `limit`. In the second case
// `bytes` has still been filled.
bool ReadFile(const std::string& path, size_t limit, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  *bytes = text.str();
  return bytes->size() <= limit;
}

// Replaces `path` by a file with `bytes` (written beside it, then renamed over it), or creates it
// with `mode` when `exclusive` and it does not exist yet.
bool WriteFile(const std::string& path, const std::string& bytes, bool exclusive, mode_t mode) {
  // Replacing writes to path + ".new" and then renames it over `path`, so an interrupted run
  // leaves the old file whole. Exclusive creation writes in place with O_EXCL, so an existing file
  // makes open fail and stays untouched.
  const std::string target = exclusive ? path : path + ".new";
  int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | (exclusive ? O_EXCL : 0), mode);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // A write error or a zero-length write stops the loop, and the short count below then fails
    // the whole write.
    if (n <= 0) break;
    done += size_t(n);
  }
  // fsync runs before close and rename, so the renamed file holds its bytes on disk and not only
  // in the cache.
  bool ok = done == bytes.size() && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!exclusive) ok = ok && std::rename(target.c_str(), path.c_str()) == 0;
  // Removes the half-written file. When the exclusive open failed on an existing file, the
  // function already returned and never reaches this line.
  if (!ok) ::unlink(target.c_str());
  return ok;
}

// Expiry dates are compared in UTC, both when signing and when verifying. tm_year counts from 1900
// and tm_mon from 0.
CatalogueDate TodayUtc() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  CatalogueDate today;
  today.year = utc.tm_year + 1900;
  today.month = utc.tm_mon + 1;
  today.day = utc.tm_mday;
  return today;
}

// Reports through `error` so that Sign and PublicKey print one message for a missing, oversized or
// malformed key file.
bool ReadSeed(const std::string& path, PublisherSeed* seed, std::string* error) {
  std::string text;
  if (!ReadFile(path, kMaxLineFile, &text)) {
    *error = "cannot read the key file " + path;
    return false;
  }
  if (!ParseSeed(text, seed)) {
    *error = path + " is no key file (one line: base64 of a 32-byte Ed25519 seed)";
    return false;
  }
  return true;
}

std::string PublicKeyLine(const PublisherSeed& seed) {
  PublisherPublicKey key = PublicKeyOfSeed(seed);
  return EncodeBase64(key.data(), key.size());
}

int KeyGen(const std::vector<std::string>& args) {
  if (args.size() != 2) return Fail(std::string("keygen takes two files\n") + kUsage);
  PublisherSeed seed = NewSeed();
  std::string seedLine = EncodeBase64(seed.data(), seed.size()) + "\n";
  // Never over an existing key: a lost private key cannot sign for the lobbies that trust it.
  if (!WriteFile(args[0], seedLine, true, 0600))
    return Fail("cannot create " + args[0] + (errno == EEXIST ? " (it exists; keys are never overwritten)" : ""));
  // If the public key file cannot be created, the new private key is removed again. keygen refuses
  // an existing key file, so leaving it behind would block a rerun with the same names.
  if (!WriteFile(args[1], PublicKeyLine(seed) + "\n", true, 0644)) {
    ::unlink(args[0].c_str());
    return Fail("cannot create " + args[1] + (errno == EEXIST ? " (it exists)" : ""));
  }
  // The public key is recomputed from the seed for this message; it is the same line written to
  // the public key file.
  std::printf("private key: %s (keep it offline; whoever holds it can update every lobby)\n"
              "public key:  %s\n"
              "build the lobby with -DVANTO_PUBLISHER_KEY=%s\n",
              args[0].c_str(), args[1].c_str(), PublicKeyLine(seed).c_str());
  return 0;
}

int PublicKey(const std::vector<std::string>& args) {
  if (args.size() != 1) return Fail(std::string("public-key takes the key file\n") + kUsage);
  PublisherSeed seed;
  std::string error;
  if (!ReadSeed(args[0], &seed, &error)) return Fail(error);
  std::printf("%s\n", PublicKeyLine(seed).c_str());
  return 0;
}

// Hashes the package in 64 KiB blocks, so the whole package never has to fit in memory.
bool FileSha256(const std::string& path, std::string* hex) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  Sha256 sha;
  std::vector<char> block(1 << 16);
  while (in) {
    in.read(block.data(), std::streamsize(block.size()));
    if (in.gcount() > 0) sha.Update(block.data(), size_t(in.gcount()));
  }
  // The read loop also ends on a read error; only reaching end of file counts as a complete hash.
  if (!in.eof()) return false;
  uint8_t digest[32];
  sha.Final(digest);
  *hex = DigestToHex(digest);
  return true;
}

int Sign(const std::vector<std::string>& args) {
  std::vector<std::string> files;
  std::string package;
  // --package takes the next argument and may stand anywhere. A trailing --package with no value
  // is taken as a file, and the count check below then rejects the arguments.
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--package" && i + 1 < args.size()) package = args[++i];
    else files.push_back(args[i]);
  }
  if (files.size() != 2) return Fail(std::string("sign takes the key file and the catalogue\n") + kUsage);
  const std::string& catalogue = files[1];
  PublisherSeed seed;
  std::string error, bytes;
  if (!ReadSeed(files[0], &seed, &error)) return Fail(error);
  if (!ReadFile(catalogue, kMaxCatalogue, &bytes)) return Fail("cannot read the catalogue " + catalogue);
  std::string digest;
  if (!package.empty()) {
    if (!FileSha256(package, &digest)) return Fail("cannot read the package " + package);
    // The digest goes in before SigningProblems runs, so both the check and the signature see the
    // edited catalogue.
    bytes = SetProfileValue(bytes, "Version", "NewVTZoruSha256", digest);
  }
  std::vector<std::string> problems = SigningProblems(bytes, TodayUtc());
  if (!problems.empty()) {
    for (const std::string& problem : problems)
      std::fprintf(stderr, "vanto-publisher: %s: %s\n", catalogue.c_str(), problem.c_str());
    return Fail("not signed");
  }
  // The catalogue is rewritten only when --package changed it, and before the .sig, so the
  // signature written next matches the bytes on disk.
  if (!package.empty() && !WriteFile(catalogue, bytes, false, 0644))
    return Fail("cannot write " + catalogue);
  if (!WriteFile(catalogue + ".sig", SignCatalogue(bytes, seed), false, 0644))
    return Fail("cannot write " + catalogue + ".sig");
  const std::string serial = CatalogueVersionValue(bytes, "CatalogueSerial");
  const std::string expires = CatalogueVersionValue(bytes, "CatalogueExpires");
  const bool expiring = !expires.empty();
  // Without a package, digest is empty and the last two fields print nothing.
  std::printf("signed %s (serial %s, %s%s)%s%s\n", catalogue.c_str(), serial.c_str(),
              expiring ? "expires " : "no expiry date", expiring ? expires.c_str() : "",
              digest.empty() ? "" : ", package SHA-256 ", digest.c_str());
  std::printf("publish %s and %s.sig together on every mirror\n", catalogue.c_str(), catalogue.c_str());
  return 0;
}

int Verify(const std::vector<std::string>& args) {
  if (args.size() != 2 && args.size() != 3)
    return Fail(std::string("verify takes the public key file, the catalogue and the signature\n") + kUsage);
  std::string keyText, bytes, signature;
  CatalogueTrustState state;
  // ParsePublicKey fills the key that JudgeCatalogue checks the signature against.
  if (!ReadFile(args[0], kMaxLineFile, &keyText) || !ParsePublicKey(keyText, &state.publicKey))
    return Fail(args[0] + " is no public key file (one line: base64 of a 32-byte Ed25519 key)");
  if (!ReadFile(args[1], kMaxCatalogue, &bytes)) return Fail("cannot read the catalogue " + args[1]);
  const std::string signaturePath = args.size() == 3 ? args[2] : args[1] + ".sig";
  // An unreadable signature file is passed on as empty text, leaving the verdict to
  // JudgeCatalogue.
  if (!ReadFile(signaturePath, kMaxLineFile, &signature)) signature.clear();
  state.today = TodayUtc();
  uint64_t serial = 0;
  CatalogueTrust trust = JudgeCatalogue(bytes, signature, state, &serial);
  if (trust != CatalogueTrust::kAccepted)
    return Fail(args[1] + ": refused: " + DescribeCatalogueTrust(trust));
  const std::string expires = CatalogueVersionValue(bytes, "CatalogueExpires");
  const bool expiring = !expires.empty();
  std::printf("%s: good signature, serial %llu, %s%s\n", args[1].c_str(),
              static_cast<unsigned long long>(serial), expiring ? "expires " : "no expiry date",
              expiring ? expires.c_str() : "");
  return 0;
}

}  // namespace
}  // namespace vanto

// Dispatches on the first argument; everything after it goes to the chosen command.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(vanto::kUsage, stderr);
    return 2;
  }
  const std::string command = argv[1];
  std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "keygen") return vanto::KeyGen(args);
  if (command == "public-key") return vanto::PublicKey(args);
  if (command == "sign") return vanto::Sign(args);
  if (command == "verify") return vanto::Verify(args);
  std::fputs(vanto::kUsage, stdout);
  // help and --help print the usage on stdout and exit with 0. Any other unknown word, like a
  // missing command, exits with 2, while a command's own failures return 1 through Fail.
  return command == "help" || command == "--help" ? 0 : 2;
}
