/*
 * Runs the batch run in each directory of a list. Each run happens in a forked child whose stderr
 * goes to a pipe, with at most jobs children at a time. run_all alternates between starting
 * children, polling their pipes until one ends, and reporting. Results are stored by list index
 * and reported in list order, so a later directory's errors wait until every earlier directory has
 * finished. Two names of one directory, meaning the same device and inode, never run at once.
 * attribute_to_dir marks each line of a child's errors with its directory.
 */
#include "commands/run_dirs.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>
#include <optional>

#include "batch/run.hpp"
#include "support/paths.hpp"

namespace spme {
namespace {

// The files a run names in its diagnostics.
constexpr std::string_view run_files[] = {"tamu.dat:", "tamur.dat:", "povel1.dat:", "povel2.dat:"};

// This reads errno at the moment of the call, so it must come before any call that may change
// errno.
std::string system_problem(const char* what) {
  std::string text(what);
  text.append(": ").append(std::strerror(errno));
  return text;
}

// A directory as the file system knows it, so that two names of one
// directory are never run at the same time.
struct DirIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const DirIdentity&) const = default;
};

struct Pending {
  std::size_t index = 0;
  int dir_fd = -1;
  DirIdentity identity;
};

// errors collects everything the child writes to its pipe until the pipe ends.
struct Child {
  std::size_t index = 0;
  pid_t pid = -1;
  int pipe_fd = -1;
  DirIdentity identity;
  std::string errors;
};

// In the child: the error stream goes to the pipe, the working directory
// becomes the run's, and the run's status is the child's.
[[noreturn]] void run_child(int dir_fd, int pipe_fd) {
  if (::dup2(pipe_fd, STDERR_FILENO) < 0) std::_Exit(1);
  if (::fchdir(dir_fd) != 0) {
    std::cerr << "spme: " << system_problem("cannot change into the directory") << '\n';
    std::_Exit(1);
  }
  // run writes to std::cerr, which now goes to the pipe. The flush is needed because std::_Exit
  // flushes no streams and runs no destructors.
  const int status = run(std::cerr);
  std::cerr.flush();
  std::_Exit(status);
}

class Runner {
 public:
  // A jobs value below 1 counts as 1. dirs and report are held by reference and must outlive the
  // Runner.
  Runner(const std::vector<std::string>& dirs, int jobs, const std::function<void(const DirRunResult&)>& report)
      : dirs_(dirs), jobs_(jobs < 1 ? 1 : static_cast<std::size_t>(jobs)), report_(report), results_(dirs.size()) {}

  void run_all() {
    // Flushing before any fork keeps buffered output from being written again by each child.
    std::cout.flush();
    std::cerr.flush();
    while (next_ < dirs_.size() || !children_.empty()) {
      // When start_next returns false, next_ does not move. That directory, and every directory
      // after it, waits until a child ends.
      while (next_ < dirs_.size() && children_.size() < jobs_ && start_next()) {
      }
      // If every start failed, no child is left to wait for, and the results are reported at once.
      if (!children_.empty()) wait_for_output();
      report_done();
    }
  }

 private:
  // Starts the next directory unless the same directory is running; false
  // when it has to wait.
  bool start_next() {
    const std::size_t index = next_;
    const std::string& dir = dirs_[index];
    const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) {
      // A directory that cannot be opened becomes a result with status 1, and the loop goes on to
      // the next directory.
      finish(index, 1,
             std::string("spme: ")
                 .append(dir)
                 .append(": ")
                 .append(system_problem("cannot open the directory"))
                 .append("\n"));
      ++next_;
      return true;
    }
    struct stat info {};
    DirIdentity identity;
    if (::fstat(dir_fd, &info) == 0) identity = {info.st_dev, info.st_ino};
    // A directory already running is refused without advancing next_, so it is tried again after
    // the next child ends.
    for (const Child& child : children_) {
      if (child.identity == identity) {
        ::close(dir_fd);
        return false;
      }
    }
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
      const std::string problem = system_problem("cannot start the run");
      ::close(dir_fd);
      finish(index, 1, std::string("spme: ").append(dir).append(": ").append(problem).append("\n"));
      ++next_;
      return true;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(pipe_fds[0]);
      run_child(dir_fd, pipe_fds[1]);
    }
    // errno is saved because the close calls below may change it before the fork failure is
    // reported.
    const int fork_errno = errno;
    ::close(dir_fd);
    ::close(pipe_fds[1]);
    if (pid < 0) {
      ::close(pipe_fds[0]);
      errno = fork_errno;
      finish(
          index, 1,
          std::string("spme: ").append(dir).append(": ").append(system_problem("cannot start the run")).append("\n"));
    } else {
      children_.push_back({index, pid, pipe_fds[0], identity, {}});
    }
    ++next_;
    return true;
  }

  // Reads what the children write until at least one of them has ended.
  void wait_for_output() {
    std::vector<pollfd> polled;
    for (const Child& child : children_) polled.push_back({child.pipe_fd, POLLIN, 0});
    // A timeout of -1 waits without limit. After EINTR, run_all simply loops and polls again.
    if (::poll(polled.data(), polled.size(), -1) < 0) {
      if (errno == EINTR) return;
      // poll cannot fail on valid descriptors; read them one by one instead.
      for (pollfd& entry : polled) entry.revents = POLLIN;
    }
    // Going backwards means end_child's erase only shifts entries already visited. polled[k]
    // matches children_[k] because both follow the same order.
    for (std::size_t k = polled.size(); k-- > 0;) {
      if (polled[k].revents == 0) continue;
      Child& child = children_[k];
      char buffer[4096];
      // Each ready pipe gets one read of up to 4096 bytes per round; anything left is read after
      // the next poll.
      const ssize_t got = ::read(child.pipe_fd, buffer, sizeof buffer);
      if (got > 0) {
        child.errors.append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        end_child(k);
      }
    }
  }

  void end_child(std::size_t k) {
    Child child = std::move(children_[k]);
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(k));
    ::close(child.pipe_fd);
    int raw = 0;
    // The wait is retried after EINTR and blocks until the child has been reaped.
    while (::waitpid(child.pid, &raw, 0) < 0 && errno == EINTR) {
    }
    std::string errors = attribute_to_dir(dirs_[child.index], child.errors);
    // Status is 1 unless the child exited normally. A child ended by a signal also gets a line
    // naming that signal.
    int status = 1;
    if (WIFEXITED(raw)) {
      status = WEXITSTATUS(raw);
    } else if (WIFSIGNALED(raw)) {
      errors.append("spme: ").append(dirs_[child.index]).append(": the run ended by signal ");
      errors.append(std::to_string(WTERMSIG(raw))).append(" (").append(::strsignal(WTERMSIG(raw))).append(")\n");
    }
    finish(child.index, status, std::move(errors));
  }

  void finish(std::size_t index, int status, std::string errors) {
    results_[index] = DirRunResult{dirs_[index], status, std::move(errors)};
  }

  // Results are reported from the first unreported one and stop at the first directory still
  // unfinished.
  void report_done() {
    while (reported_ < results_.size() && results_[reported_]) report_(*results_[reported_++]);
  }

  const std::vector<std::string>& dirs_;
  std::size_t jobs_;
  const std::function<void(const DirRunResult&)>& report_;
  std::vector<std::optional<DirRunResult>> results_;
  std::vector<Child> children_;
  std::size_t next_ = 0;
  std::size_t reported_ = 0;
};

}  // namespace

void run_in_dirs(const std::vector<std::string>& dirs, int jobs,
                 const std::function<void(const DirRunResult&)>& report) {
  Runner(dirs, jobs, report).run_all();
}

std::string attribute_to_dir(const std::string& dir, const std::string& errors) {
  // Errors from the current directory are passed on unchanged.
  if (dir.empty() || dir == ".") return errors;
  constexpr std::string_view tag = "spme: ";
  std::string text;
  std::size_t start = 0;
  while (start < errors.size()) {
    std::size_t end = errors.find('\n', start);
    // Each line keeps its newline, and a final line without one is kept as it is.
    end = end == std::string::npos ? errors.size() : end + 1;
    const std::string_view line(errors.data() + start, end - start);
    start = end;
    // A line that does not start with "spme: " is prefixed whole, for example "out: warning".
    if (!line.starts_with(tag)) {
      text.append(dir).append(": ").append(line);
      continue;
    }
    const std::string_view rest = line.substr(tag.size());
    bool names_file = false;
    for (const std::string_view file : run_files) names_file = names_file || rest.starts_with(file);
    text.append(tag);
    // A diagnostic about one of the run's files gets that file's text passed through path_in. Any
    // other diagnostic becomes "spme: out: " followed by the rest of the line.
    if (names_file) {
      text.append(path_in(dir, std::string(rest)));
    } else {
      text.append(dir).append(": ").append(rest);
    }
  }
  return text;
}

}  // namespace spme
