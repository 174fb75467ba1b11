// A process forked at a pseudo-terminal made a job as a shell makes one.
#pragma once

#include <signal.h>
#include <termios.h>
#include <unistd.h>

// In the child: a process group of its own in the foreground of the
// terminal (standard input), so that it can be stopped and continued. (The
// shell also calls setpgid(pid, pid), so that either may come first.)
inline void become_foreground_job() {
    setpgid(0, 0);
    signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(0, getpid());
    signal(SIGTTOU, SIG_DFL);
}
