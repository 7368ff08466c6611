// Secrets sealed with libsodium's secretbox under a random key that only
// this user can read.
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/secrets/secret_backends.h"

namespace vn::secrets::box {

namespace {

constexpr size_t kKeySize = crypto_secretbox_KEYBYTES;

// Not copyable, so the destructor's wipe reaches the key bytes however the scope is left, also by
// a throw. A new TKey holds no usable key until ReadKey gives Read or WriteKey returns.
struct TKey {
  unsigned char Bytes[kKeySize];
  TKey() = default;
  TKey(const TKey&) = delete;
  ~TKey() { sodium_memzero(Bytes, sizeof Bytes); }
};

void Init() {
  // sodium_init gives 1 when the library already runs, so only a negative result is a failure and
  // repeated calls are fine.
  if (sodium_init() < 0) throw ESecretError("libsodium does not start");
}

std::string DataHome() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative value is passed over for HOME, since the key's place would otherwise depend on the
  // working directory.
  if (xdg && *xdg == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (!home || !*home) throw ESecretError("no home folder for the key");
  return std::string(home) + "/.local/share";
}

std::string Folder() { return DataHome() + "/valdernest/secrets"; }

void MakeDir(const std::string& path, mode_t mode) {
  if (::mkdir(path.c_str(), mode) == 0 || errno == EEXIST) return;
  throw ESecretError("cannot make the folder " + path);
}

// The key folder, made when missing; it must be ours and closed to others.
std::string EnsureFolder() {
  const std::string base = DataHome();
  // Starts past the leading slash, which would give an empty path. For /home/u/.local/share the
  // loop goes through /home, /home/u and /home/u/.local, where existing folders pass as EEXIST;
  // the whole base follows after it.
  size_t pos = 1;
  while ((pos = base.find('/', pos)) != std::string::npos) {
    MakeDir(base.substr(0, pos), 0700);
    ++pos;
  }
  MakeDir(base, 0700);
  MakeDir(base + "/valdernest", 0700);
  const std::string dir = Folder();
  MakeDir(dir, 0700);
  struct stat st;
  // lstat does not follow a link, so a link standing in the folder's place fails S_ISDIR.
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
    throw ESecretError("the key folder is not the user's own");
  // Mode 0755 leaves 055 under this mask and is narrowed to 0700; 0700 leaves 0 and needs no
  // chmod.
  if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) throw ESecretError("the key folder stays open");
  return dir;
}

// Missing is ENOENT alone, which an absent folder gives too; any other failure is Bad. Seal links
// in a new key for Missing and replaces the file for Bad, while Open reports Unavailable or
// Damaged and makes no key.
enum class TKeyState { Read, Missing, Bad };

TKeyState ReadKey(TKey& key) {
  const int fd = ::open(KeyFile().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? TKeyState::Missing : TKeyState::Bad;
  struct stat st;
  TKeyState state = TKeyState::Bad;
  // Checked on the open descriptor, so the tests hold for the very file that is read; a size other
  // than the key's is refused.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_size == kKeySize &&
      ::read(fd, key.Bytes, kKeySize) == static_cast<ssize_t>(kKeySize))
    state = TKeyState::Read;
  ::close(fd);
  return state;
}

// A new key file: written whole under a name of its own (O_EXCL, 0600),
// flushed, then linked in, so a key file is never seen half written. With
// Replace an unusable key file gives way; otherwise a key another process
// made meanwhile wins.
void WriteKey(TKey& key, bool Replace) {
  const std::string dir = EnsureFolder();
  randombytes_buf(key.Bytes, kKeySize);
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 20 && fd < 0; ++attempt) {
    temp = dir + "/.key-" + std::to_string(::getpid()) + "-" + std::to_string(randombytes_uniform(1u << 30));
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // Only a name already taken is worth another try.
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) throw ESecretError("cannot make the key file");
  const bool written = ::write(fd, key.Bytes, kKeySize) == static_cast<ssize_t>(kKeySize) && ::fsync(fd) == 0;
  ::close(fd);
  bool placed = false;
  if (written) {
    // rename puts the new key over the old file, while link fails with EEXIST when the name is
    // taken and so leaves the other process's key standing.
    if (Replace)
      placed = ::rename(temp.c_str(), KeyFile().c_str()) == 0;
    else
      placed = ::link(temp.c_str(), KeyFile().c_str()) == 0;
  }
  ::unlink(temp.c_str());
  if (placed) {
    // Flushes the new name itself; a failure is ignored because the key is already in place.
    const int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d >= 0) {
      ::fsync(d);
      ::close(d);
    }
    return;
  }
  // ReadKey overwrites the bytes generated above, so both processes seal under the same key.
  if (written && !Replace && errno == EEXIST && ReadKey(key) == TKeyState::Read) return;
  throw ESecretError("cannot make the key file");
}

bool DecodeBase64(const AnsiString& text, std::vector<unsigned char>& out) {
  // Four characters give at most three bytes, and the extra 3 cover the rounding: 60 characters
  // get 48 bytes, an empty text gets 3.
  out.resize(text.size() / 4 * 3 + 3);
  size_t len = 0;
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &len, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0)
    return false;
  out.resize(len);
  return true;
}

}  // namespace

AnsiString KeyFile() { return Folder() + "/secretbox.key"; }

AnsiString Seal(const AnsiString& Secret) {
  Init();
  TKey key;
  const TKeyState state = ReadKey(key);
  if (state != TKeyState::Read) WriteKey(key, state == TKeyState::Bad);
  // The nonce comes first, then the authentication tag and ciphertext. A 5-byte secret takes 24 +
  // 16 + 5 = 45 bytes, which is 60 characters of Base64 plus the terminating zero that the resize
  // below cuts off.
  std::vector<unsigned char> sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + Secret.size());
  randombytes_buf(sealed.data(), crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(sealed.data() + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(Secret.data()), Secret.size(), sealed.data(),
                        key.Bytes);
  std::string text(sodium_base64_ENCODED_LEN(sealed.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), sealed.data(), sealed.size(), sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.find('\0'));
  return text;
}

TSecretRead Open(const AnsiString& Sealed) {
  TSecretRead result;
  Init();
  std::vector<unsigned char> data;
  if (!DecodeBase64(Sealed, data) || data.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
    result.Status = TSecretStatus::Damaged;
    return result;
  }
  TKey key;
  const TKeyState state = ReadKey(key);
  if (state != TKeyState::Read) {
    result.Status = state == TKeyState::Missing ? TSecretStatus::Unavailable : TSecretStatus::Damaged;
    return result;
  }
  const size_t cipher = data.size() - crypto_secretbox_NONCEBYTES;
  // The extra byte keeps the buffer from being empty when the secret was; it is left out of the
  // length assigned to Value.
  std::vector<unsigned char> plain(cipher - crypto_secretbox_MACBYTES + 1);
  if (crypto_secretbox_open_easy(plain.data(), data.data() + crypto_secretbox_NONCEBYTES, cipher, data.data(),
                                 key.Bytes) != 0) {
    result.Status = TSecretStatus::Damaged;
    return result;
  }
  result.Value.assign(reinterpret_cast<const char*>(plain.data()), cipher - crypto_secretbox_MACBYTES);
  sodium_memzero(plain.data(), plain.size());
  return result;
}

}  // namespace vn::secrets::box
