#pragma once
// A CUPS server of a test's own: cupsd on a free local port with its own
// configuration folder, file: devices allowed, job files kept, no
// authentication, and CUPS_SERVER pointed at it while it lives. Queues on
// file: devices are added with lpadmin; jobs are read back with libcups.
#include <sys/types.h>

#include <map>
#include <string>

namespace vn::test {

class PrivateCupsd {
 public:
  PrivateCupsd();
  ~PrivateCupsd();
  PrivateCupsd(const PrivateCupsd&) = delete;
  PrivateCupsd& operator=(const PrivateCupsd&) = delete;

  // False, with the reason, when cupsd could not be started.
  bool Running() const { return FPid > 0; }
  const std::string& Reason() const { return FReason; }
  int Port() const { return FPort; }

  // A queue whose device is a file of the server's folder; false with the reason in error.
  bool AddQueue(const std::string& name, const std::string& ppdText, std::string& error);
  std::string DeviceFile(const std::string& queue) const;
  // The newest job of a queue (0 when none).
  int LastJob(const std::string& queue) const;
  // Waits until the job has ended (completed, cancelled or aborted); its state.
  int WaitForJob(int job, int seconds) const;
  // The job's attributes by name, each value as text (several joined by ",").
  std::map<std::string, std::string> JobAttributes(int job) const;
  // The document the job was spooled with (kept by the server).
  std::string SpooledDocument(int job) const;

 private:
  bool Start(std::string& reason);
  void Stop();
  std::string FDir, FReason, FOldServer;
  bool FHadServer = false;
  int FPort = 0;
  pid_t FPid = -1;
};

}  // namespace vn::test
