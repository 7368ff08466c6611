/*
 * Runs a CUPS server for the tests on a loopback port, with its files in a temporary folder, apart
 * from the system's queues. The constructor starts it and points CUPS_SERVER at it; the destructor
 * stops it, puts the variable back and removes the folder. In between, a test adds a queue that
 * prints into a file, finds its job with LastJob and waits for it before reading the results. A
 * positive FPid means a server to stop, an empty FDir no folder to remove. The variable belongs to
 * the whole process, so only one such server should live at a time.
 */
#include "printing/private_cupsd.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace vn::test {

namespace {

namespace fs = std::filesystem;

// Binding to port 0 lets the system choose a free port, which getsockname then reads. The socket
// is closed again, so the port is not reserved. Answers 0 on failure.
int FreePort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return 0;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  close(s);
  return port;
}

bool Exists(const char* path) { return access(path, X_OK) == 0; }

// At most the last 600 bytes, so a log of 1000 is read from byte 400. A file that cannot be opened
// gives an empty text, so callers need not check for it.
std::string Tail(const std::string& path) {
  std::ifstream in(path);
  std::string all((std::istreambuf_iterator<char>(in)), {});
  return all.size() > 600 ? all.substr(all.size() - 600) : all;
}

// Runs a program without a shell; its exit status.
int Run(const std::vector<std::string>& args) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int null = ::open("/dev/null", O_WRONLY);
    // Only standard output is silenced; the program's error messages still reach the test's
    // output.
    if (null >= 0) dup2(null, 1);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  // -1 also stands for a program ended by a signal, and cannot be mistaken for an exit status,
  // which is 0 to 255.
  if (pid < 0 || waitpid(pid, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string AttributeText(ipp_attribute_t* a) {
  char buf[1024];
  ippAttributeString(a, buf, sizeof buf);
  return buf;
}

}  // namespace

PrivateCupsd::PrivateCupsd() {
  // Kept before Start overwrites it. The flag tells a variable that was unset from one that was
  // empty.
  if (const char* old = getenv("CUPS_SERVER")) {
    FHadServer = true;
    FOldServer = old;
  }
  if (!Exists("/usr/sbin/cupsd")) {
    FReason = "cupsd is not installed (scripts/setup installs cups)";
    return;
  }
  // A free port can be taken by another process between the probe and the start.
  for (int attempt = 0; attempt < 3 && !Running(); ++attempt) Start(FReason);
}

PrivateCupsd::~PrivateCupsd() {
  Stop();
  if (FHadServer)
    setenv("CUPS_SERVER", FOldServer.c_str(), 1);
  else
    unsetenv("CUPS_SERVER");
  // Makes libcups forget the server name it holds and read CUPS_SERVER again.
  cupsSetServer(nullptr);
  std::error_code ec;
  if (!FDir.empty()) fs::remove_all(FDir, ec);
}

bool PrivateCupsd::Start(std::string& reason) {
  // The filters run as the server's user: its folder lies where that user may look.
  char tmpl[] = "/tmp/vn-cupsd-XXXXXX";
  if (!mkdtemp(tmpl)) {
    reason = "no folder for cupsd";
    return false;
  }
  FDir = tmpl;
  // mkdtemp makes the folder for its owner alone.
  chmod(FDir.c_str(), 0755);
  for (const char* sub : {"spool", "cache", "state", "log", "ppd"}) fs::create_directories(FDir + "/" + sub);
  fs::create_directories(FDir + "/spool/tmp");
  // Any user may write here but not delete another's files, as in /tmp.
  chmod((FDir + "/spool/tmp").c_str(), 01777);
  FPort = FreePort();
  {
    // The block closes both files, so their text is on disk before the server reads it.
    std::ofstream conf(FDir + "/cupsd.conf");
    // Finished jobs and their files are kept without limit, since LastJob and SpooledDocument look
    // for them after printing.
    conf << "Listen 127.0.0.1:" << FPort << "\n"
         << "LogLevel warn\nBrowsing Off\nDefaultAuthType None\nWebInterface No\nPreserveJobFiles Yes\n"
         << "PreserveJobHistory Yes\nMaxJobs 0\n"
         << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
         << "<Policy default>\n  <Limit All>\n    Order deny,allow\n    Allow all\n  </Limit>\n</Policy>\n";
    std::ofstream files(FDir + "/cups-files.conf");
    // FileDevice permits the "file:" addresses that AddQueue gives its queues.
    files << "FileDevice Yes\nServerRoot " << FDir << "\nRequestRoot " << FDir << "/spool\nTempDir " << FDir
          << "/spool/tmp\nCacheDir " << FDir << "/cache\nStateDir " << FDir << "/state\nErrorLog " << FDir
          << "/log/error_log\nAccessLog " << FDir << "/log/access_log\nPageLog " << FDir << "/log/page_log\n"
          << "Printcap " << FDir << "/printcap\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n";
    if (geteuid() != 0) {
      // Without root the server runs everything as the test's own user.
      const passwd* pw = getpwuid(geteuid());
      const group* gr = getgrgid(getegid());
      if (pw && gr)
        files << "User " << pw->pw_name << "\nGroup " << gr->gr_name << "\nSystemGroup " << gr->gr_name << "\n";
    }
  }
  const std::string log = FDir + "/log/cupsd.out";
  const pid_t pid = fork();
  if (pid == 0) {
    // A process group of its own lets Stop signal the server and its filters together.
    setpgid(0, 0);
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
    }
    const std::string c = FDir + "/cupsd.conf", s = FDir + "/cups-files.conf";
    // With -f the server stays in the foreground, so it remains this child and waitpid can see it
    // end.
    execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", c.c_str(), "-s", s.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid < 0) {
    reason = "cupsd could not be started";
    return false;
  }
  FPid = pid;
  setenv("CUPS_SERVER", ("127.0.0.1:" + std::to_string(FPort)).c_str(), 1);
  cupsSetServer(nullptr);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    // A server that ends early, for instance because its port was taken, is noticed at once. The
    // logs are read here, before the folder is removed.
    if (waitpid(FPid, &status, WNOHANG) == FPid) {
      FPid = -1;
      reason = "cupsd ended at start: " + Tail(log) + Tail(FDir + "/log/error_log");
      break;
    }
    if (http_t* http =
            httpConnect2("127.0.0.1", FPort, nullptr, AF_INET, HTTP_ENCRYPTION_NEVER, 1, 500, nullptr)) {
      ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_DEFAULT);
      ipp_t* response = cupsDoRequest(http, request, "/");
      // Any response will do, even an error for want of a default printer: it proves that the
      // server is serving requests.
      const bool answered = response != nullptr;
      ippDelete(response);
      httpClose(http);
      if (answered) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (FPid > 0) {
    reason = "cupsd did not answer: " + Tail(FDir + "/log/error_log");
    Stop();
  }
  std::error_code ec;
  fs::remove_all(FDir, ec);
  // Tells the destructor that there is nothing left to remove.
  FDir.clear();
  return false;
}

void PrivateCupsd::Stop() {
  if (FPid <= 0) return;
  // The server and the filters it started.
  kill(-FPid, SIGTERM);
  // Waits up to 100 x 50 ms, 5 seconds, before killing the group. waitpid also collects the ended
  // child, so no zombie stays behind.
  for (int i = 0; i < 100; ++i) {
    int status = 0;
    if (waitpid(FPid, &status, WNOHANG) == FPid) {
      FPid = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (FPid > 0) {
    kill(-FPid, SIGKILL);
    waitpid(FPid, nullptr, 0);
    FPid = -1;
  }
}

bool PrivateCupsd::AddQueue(const std::string& name, const std::string& ppdText, std::string& error) {
  const std::string ppd = FDir + "/" + name + ".ppd";
  // The unnamed stream closes at the end of this statement, before lpadmin reads the file.
  std::ofstream(ppd) << ppdText;
  // After -p, the option -E enables the queue and lets it accept jobs; placed before it, it would
  // ask for encryption.
  const int rc = Run({"lpadmin", "-h", "127.0.0.1:" + std::to_string(FPort), "-p", name, "-E", "-v",
                      "file:" + DeviceFile(name), "-P", ppd});
  if (rc != 0) error = "lpadmin answered " + std::to_string(rc) + ": " + Tail(FDir + "/log/error_log");
  return rc == 0;
}

std::string PrivateCupsd::DeviceFile(const std::string& queue) const { return FDir + "/" + queue + ".out"; }

int PrivateCupsd::LastJob(const std::string& queue) const {
  cups_job_t* jobs = nullptr;
  // Asks for every user's jobs, finished ones included. Ids grow, so the highest is the latest; 0
  // means none was found.
  const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
  int last = 0;
  for (int i = 0; i < n; ++i) last = std::max(last, jobs[i].id);
  cupsFreeJobs(n, jobs);
  return last;
}

std::map<std::string, std::string> PrivateCupsd::JobAttributes(int job) const {
  std::map<std::string, std::string> attrs;
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  const std::string uri = "ipp://127.0.0.1:" + std::to_string(FPort) + "/jobs/" + std::to_string(job);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  // cupsDoRequest frees the request. Without a response the loop has nothing to visit and the map
  // stays empty.
  ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
  for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response))
    if (ippGetName(a)) attrs[ippGetName(a)] = AttributeText(a);
  ippDelete(response);
  return attrs;
}

int PrivateCupsd::WaitForJob(int job, int seconds) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int state = 0;
  // Asks at least once, even when seconds is 0.
  do {
    const auto attrs = JobAttributes(job);
    auto it = attrs.find("job-state");
    state = it == attrs.end() ? 0 : ippEnumValue("job-state", it->second.c_str());
    // Canceled, aborted and completed are the highest job states, so this catches each way a job
    // can end. After a timeout the last state seen is returned, or 0 if there was none.
    if (state >= IPP_JSTATE_CANCELED) return state;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } while (std::chrono::steady_clock::now() < deadline);
  return state;
}

std::string PrivateCupsd::SpooledDocument(int job) const {
  char name[32];
  // Job 42 gives /spool/d00042-001, the job's first document as the server stored it.
  std::snprintf(name, sizeof name, "/spool/d%05d-001", job);
  return FDir + name;
}

}  // namespace vn::test
