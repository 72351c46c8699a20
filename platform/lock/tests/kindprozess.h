#pragma once
// Tests: a fork()ed child process with a pipe each way. The child runs the
// given function and exits with its result (99 when it throws).

#include <gtest/gtest.h>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

// A child process with a pipe each way; the child runs `body` and exits.
class KindProzess {
public:
    template <class F>
    explicit KindProzess(F body)
    {
        int down[2], up[2];
        EXPECT_EQ(::pipe(down), 0);
        EXPECT_EQ(::pipe(up), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(down[1]);
            ::close(up[0]);
            in_ = down[0];
            out_ = up[1];
            int rc = 0;
            try {
                rc = body(*this);
            } catch (...) {
                rc = 99;
            }
            ::_exit(rc);
        }
        ::close(down[0]);
        ::close(up[1]);
        in_ = up[0];
        out_ = down[1];
    }
    ~KindProzess()
    {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(in_);
        ::close(out_);
    }
    void send(char c) { ASSERT_EQ(::write(out_, &c, 1), 1); }
    char receive()
    {
        char c = 0;
        return ::read(in_, &c, 1) == 1 ? c : '\0';
    }
    void kill()
    {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        reaped_ = true;
    }
    int wait()
    {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    bool reaped_ = false;
};
