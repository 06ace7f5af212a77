// Serial transport of ASRL[board]::INSTR and ASRL/dev/<device>::INSTR resources (termios, raw mode).
#include "ResourceName.h"
#include "SerialDevice.h"
#include "Transport.h"

#include <visacom/VisaComTypes.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

struct BaudEntry {
    LONG baud;
    speed_t speed;
};
constexpr BaudEntry kBauds[] = {{300, B300},      {600, B600},       {1200, B1200},     {2400, B2400},
                                {4800, B4800},    {9600, B9600},     {19200, B19200},   {38400, B38400},
                                {57600, B57600},  {115200, B115200}, {230400, B230400}, {460800, B460800},
                                {921600, B921600}};

class CSerialTransport : public CVisaTransport {
public:
    using CVisaTransport::CVisaTransport;
    // The kernel keeps TIOCEXCL on the tty, not on the descriptor: a pseudo-terminal would stay locked after the
    // close, and no user but root could open it again.
    ~CSerialTransport() override
    {
        if (m_holdsLock)
            ::ioctl(Fd(), TIOCNXCL);
    }

    // Other programs cannot open the line while this session holds it. A line already locked (root opens it
    // regardless) keeps its holder's lock, which this session must not clear when it closes.
    void LockLine()
    {
        int locked = 0;
        if (::ioctl(Fd(), TIOCGEXCL, &locked) == 0 && locked != 0)
            return;
        m_holdsLock = ::ioctl(Fd(), TIOCEXCL) == 0;
    }

    void DiscardInput() override { ::tcflush(Fd(), TCIFLUSH); }

    HRESULT SetBaudRate(LONG baud, std::string& error) override
    {
        for (const BaudEntry& e : kBauds) {
            if (e.baud != baud)
                continue;
            termios t{};
            if (::tcgetattr(Fd(), &t) != 0 || ::cfsetispeed(&t, e.speed) != 0 || ::cfsetospeed(&t, e.speed) != 0 ||
                ::tcsetattr(Fd(), TCSANOW, &t) != 0) {
                error = "Setting the baud rate failed: " + VisaErrnoText(errno) + ".";
                return VISA_E_IO;
            }
            m_baud = baud;
            return S_OK;
        }
        error = "Baud rate " + std::to_string(baud) + " is not supported.";
        return VISA_E_NSUP_ATTR_STATE;
    }
    HRESULT GetBaudRate(LONG& baud) override
    {
        baud = m_baud;
        return S_OK;
    }

protected:
    bool EmptyReadWouldBlock() const override { return false; } // VMIN 0: an empty line reads 0 bytes
    long RawRead(char* data, size_t max) override { return ::read(Fd(), data, max); }
    long RawWrite(const char* data, size_t count) override { return ::write(Fd(), data, count); }

private:
    LONG m_baud = 9600;
    bool m_holdsLock = false;
};

bool SafeDevicePath(const std::string& path)
{
    if (path.size() < 2 || path.size() > 255 || path[0] != '/')
        return false;
    for (char c : path)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return true;
}

} // namespace

std::string VisaSerialDevicePath(int board, std::string& error)
{
    const std::string variable = "VISACOM_ASRL" + std::to_string(board);
    if (const char* configured = std::getenv(variable.c_str()); configured && *configured) {
        std::string path(configured);
        if (!SafeDevicePath(path)) {
            error = variable + " must hold an absolute device path.";
            return {};
        }
        return path;
    }
    if (board < 1) {
        error = "No serial device for board " + std::to_string(board) + " (set " + variable + ").";
        return {};
    }
    return "/dev/ttyS" + std::to_string(board - 1);
}

HRESULT VisaOpenSerial(const CVisaResource& resource, std::unique_ptr<CVisaTransport>& out, std::string& error)
{
    const bool named = !resource.devicePath.empty();
    std::string path = named ? resource.devicePath : VisaSerialDevicePath(resource.board, error);
    if (path.empty())
        return VISA_E_RSRC_NFOUND;
    const CTerminalOpen opened = VisaOpenTerminal(path);
    const int fd = opened.fd;
    if (fd < 0 && opened.error == EBUSY) {
        // Another descriptor holds the line exclusively; strerror's "Device or resource busy" names no one.
        error = "Serial device " + path + " for " + resource.canonical +
                " is busy: another program holds the line (or another session in this one) and lets no one else "
                "open it. Close the line there, then open it again.";
        return VISA_E_RSRC_LOCKED;
    }
    if (fd < 0) {
        error = opened.refusal.empty()
                    ? "Cannot open serial device " + path + " for " + resource.canonical + ": " +
                          VisaErrnoText(opened.error) + "."
                    : "Serial device " + path + " for " + resource.canonical + " is not opened: " + opened.refusal +
                          ".";
        if (!opened.advice.empty())
            error += " " + opened.advice;
        // A numbered board maps to a device; say how to reach another one. A device that refuses this user is the
        // right one: the advice above says who may open it.
        else if (!named && opened.error != EACCES)
            error += " Set VISACOM_ASRL" + std::to_string(resource.board) + " to the device, or name the device: ASRL/dev/ttyUSB0::INSTR.";
        return VISA_E_RSRC_NFOUND;
    }
    auto transport = std::make_unique<CSerialTransport>(fd);
    transport->LockLine();
    termios t{};
    if (::tcgetattr(fd, &t) != 0) {
        error = "Cannot read the settings of " + path + ": " + VisaErrnoText(errno) + ".";
        return VISA_E_IO;
    }
    ::cfmakeraw(&t);
    t.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB | CRTSCTS | CSIZE);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    ::cfsetispeed(&t, B9600);
    ::cfsetospeed(&t, B9600);
    if (::tcsetattr(fd, TCSANOW, &t) != 0) {
        error = "Cannot configure " + path + ": " + VisaErrnoText(errno) + ".";
        return VISA_E_IO;
    }
    out = std::move(transport);
    return S_OK;
}
