// Runs a program (the monitor, as a user would start it) with a weather
// station on the USB bus that is not there: a 1941:8021 device emulated
// below libusb with umockdev, whose memory is the bytes of an image file.
// The program gets umockdev's preload library and finds the station through
// $UMOCKDEV_DIR; its USB requests are answered here until it ends. The exit
// status is the program's.
//
//   orvanta-emulated-station [--deny-access] [--busy] [--slow MS] IMAGE COMMAND [ARGUMENT...]
//
// --deny-access  the station's node is not writable for the program, as when
//                no udev rule hands it to the user; the program runs without
//                the power to override file permissions even when started by
//                root
// --busy         another program holds the station's interface
// --slow MS      every transfer takes MS milliseconds to be taken (up to
//                10000), as on a station that answers slowly
#include "station/simulatedstation.h"
#include "tests/support/emulatedstation.h"

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

const char Usage[] =
    "usage: orvanta-emulated-station [--deny-access] [--busy] [--slow MS] IMAGE COMMAND [ARGUMENT...]\n"
    "Runs COMMAND with a USB weather station (1941:8021) emulated with umockdev,\n"
    "holding the bytes of IMAGE (up to 65536) as its memory.\n"
    "  --deny-access  the station's node is not writable for COMMAND (no udev rule)\n"
    "  --busy         another program holds the station's interface\n"
    "  --slow MS      every transfer takes MS milliseconds (up to 10000)\n";

volatile sig_atomic_t childPid = 0;

void forwardSignal(int signal)
{
    if (childPid > 0)
        ::kill(pid_t(childPid), signal);
}

// The environment for the program: umockdev's preload library first in
// LD_PRELOAD, and a sanitizer build told that its runtime cannot come first.
std::vector<std::string> programEnvironment()
{
    std::vector<std::string> variables;
    std::string preload = "LD_PRELOAD=libumockdev-preload.so.0";
    std::string asan = "ASAN_OPTIONS=verify_asan_link_order=0";
    for (char **entry = environ; *entry; ++entry) {
        const std::string variable(*entry);
        if (variable.rfind("LD_PRELOAD=", 0) == 0)
            preload += ':' + variable.substr(11);
        else if (variable.rfind("ASAN_OPTIONS=", 0) == 0)
            asan = variable + ":verify_asan_link_order=0";
        else
            variables.push_back(variable);
    }
    variables.push_back(preload);
    variables.push_back(asan);
    return variables;
}

// In the child before exec: the program loses (and cannot regain) the
// power to override file permissions, as any user at the desktop has none.
void dropFileOverride()
{
    ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
    ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
    ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return;
    const quint32 mask = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    data[0].effective &= ~mask;
    data[0].permitted &= ~mask;
    data[0].inheritable &= ~mask;
    ::syscall(SYS_capset, &header, data);
}

} // namespace

int main(int argc, char *argv[])
{
    bool denyAccess = false;
    bool busy = false;
    int delayMs = 0;
    int next = 1;
    for (; next < argc && argv[next][0] == '-'; ++next) {
        const std::string option(argv[next]);
        if (option == "--deny-access") {
            denyAccess = true;
        } else if (option == "--busy") {
            busy = true;
        } else if (option == "--slow") {
            char *end = nullptr;
            const long value = next + 1 < argc ? std::strtol(argv[next + 1], &end, 10) : -1;
            if (next + 1 >= argc || *argv[next + 1] == '\0' || *end != '\0' || value < 0 || value > 10000) {
                std::fprintf(stderr, "orvanta-emulated-station: --slow takes milliseconds, 0 to 10000\n");
                return 2;
            }
            delayMs = int(value);
            ++next;
        } else if (option == "--help") {
            std::fputs(Usage, stdout);
            return 0;
        } else if (option == "--") {
            ++next;
            break;
        } else {
            std::fprintf(stderr, "orvanta-emulated-station: unknown option %s\n%s", argv[next], Usage);
            return 2;
        }
    }
    if (argc - next < 2) {
        std::fputs(Usage, stderr);
        return 2;
    }
    const QString imagePath = QString::fromLocal8Bit(argv[next]);
    char **command = argv + next + 1;

    QString error;
    const auto image = SimulatedStation::fromImageFile(imagePath, &error);
    if (!image) {
        std::fprintf(stderr, "orvanta-emulated-station: %s\n", qPrintable(error));
        return 2;
    }

    EmulatedStation bus;
    const int station = bus.isValid() ? bus.plug(image->memory()) : -1;
    if (station < 0) {
        std::fprintf(stderr, "orvanta-emulated-station: the umockdev test bed could not be set up\n");
        return 1;
    }
    bus.setAccessDenied(station, denyAccess);
    bus.setClaimBusy(station, busy);
    bus.setTransferDelay(station, delayMs);

    // Everything the child needs is made before fork: a process with
    // threads (umockdev's) may only make plain system calls after it.
    const std::vector<std::string> variables = programEnvironment();
    std::vector<char *> environment;
    for (const std::string &variable : variables)
        environment.push_back(const_cast<char *>(variable.c_str()));
    environment.push_back(nullptr);

    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        std::perror("orvanta-emulated-station: fork");
        return 1;
    }
    if (pid == 0) {
        if (denyAccess)
            dropFileOverride();
        ::execvpe(command[0], command, environment.data());
        const char message[] = "orvanta-emulated-station: cannot start the command\n";
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, message, sizeof message - 1);
        ::_exit(127);
    }

    // Ctrl+C or a TERM for this tool is meant for the program.
    childPid = pid;
    struct sigaction forward = {};
    forward.sa_handler = forwardSignal;
    ::sigemptyset(&forward.sa_mask);
    ::sigaction(SIGINT, &forward, nullptr);
    ::sigaction(SIGTERM, &forward, nullptr);
    ::sigaction(SIGHUP, &forward, nullptr);

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            std::perror("orvanta-emulated-station: waitpid");
            return 1;
        }
    }
    childPid = 0;
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}
