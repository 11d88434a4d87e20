#pragma once
// Another program instance holding a file's lock: a child process that takes
// the lock file and waits until it is stopped.
#include <QLockFile>
#include <QString>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace QuonTest {

class OtherInstance
{
public:
    explicit OtherInstance(const QString& lockPath)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            QLockFile lock(lockPath);
            lock.setStaleLockTime(0);
            const char ok = lock.tryLock(0) ? '1' : '0';
            if (::write(fds[1], &ok, 1) != 1)
                ::_exit(1);
            for (;;)
                ::pause();
        }
        ::close(fds[1]);
        char ok = '0';
        m_locked = m_pid > 0 && ::read(fds[0], &ok, 1) == 1 && ok == '1';
        ::close(fds[0]);
    }
    ~OtherInstance() { stop(); }
    OtherInstance(const OtherInstance&) = delete;
    OtherInstance& operator=(const OtherInstance&) = delete;

    bool locked() const { return m_locked; }
    // Ends the instance as a crash would: the lock file stays behind.
    void stop()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

private:
    pid_t m_pid = -1;
    bool m_locked = false;
};

} // namespace QuonTest
