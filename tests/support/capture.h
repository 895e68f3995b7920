// Runs a statement that ends the program in a child process and hands
// back what it printed on standard output and its exit code.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

struct processend {
    int exitcode = -1;
    std::string output;
};

inline processend runtoend(const std::function<void()>& statement)
{
    char path[] = "/tmp/zuktest-XXXXXX";
    int fd = mkstemp(path);
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fd, 1);
        statement();
        std::fflush(stdout);
        _exit(255);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(fd);
    processend end;
    end.exitcode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    end.output = text.str();
    unlink(path);
    return end;
}
