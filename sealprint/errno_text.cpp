#include "errno_text.h"

#include <cerrno>
#include <string>
#include <string_view>

namespace {

struct Reason {
  int errorNumber;
  std::string_view text;
};

// The macOS descriptions, written out because the texts must be the same on every system while
// strerror's differ: macOS's strerror for 1..106, the first letter lowered unless the first word
// is an abbreviation. Transcribed, not read from a header; tables/errno_texts.py redoes them on a
// Mac for a later macOS. Keyed by constant, not number, so an error keeps its text where the
// numbers differ (the tests run on Linux). Constants that only macOS has are guarded. Where a
// system gives two constants one number the first row wins: on Linux ENOTSUP and EOPNOTSUPP are
// both 95 and share "operation not supported".
constexpr Reason kReasons[] = {
    {EPERM, "operation not permitted"},
    {ENOENT, "no such file or directory"},
    {ESRCH, "no such process"},
    {EINTR, "interrupted system call"},
    {EIO, "input/output error"},
    {ENXIO, "device not configured"},
    {E2BIG, "argument list too long"},
    {ENOEXEC, "exec format error"},
    {EBADF, "bad file descriptor"},
    {ECHILD, "no child processes"},
    {EDEADLK, "resource deadlock avoided"},
    {ENOMEM, "cannot allocate memory"},
    {EACCES, "permission denied"},
    {EFAULT, "bad address"},
    {ENOTBLK, "block device required"},
    {EBUSY, "resource busy"},
    {EEXIST, "file exists"},
    {EXDEV, "cross-device link"},
    {ENODEV, "operation not supported by device"},
    {ENOTDIR, "not a directory"},
    {EISDIR, "is a directory"},
    {EINVAL, "invalid argument"},
    {ENFILE, "too many open files in system"},
    {EMFILE, "too many open files"},
    {ENOTTY, "inappropriate ioctl for device"},
    {ETXTBSY, "text file busy"},
    {EFBIG, "file too large"},
    {ENOSPC, "no space left on device"},
    {ESPIPE, "illegal seek"},
    {EROFS, "read-only file system"},
    {EMLINK, "too many links"},
    {EPIPE, "broken pipe"},
    {EDOM, "numerical argument out of domain"},
    {ERANGE, "result too large"},
    {EAGAIN, "resource temporarily unavailable"},
    {EINPROGRESS, "operation now in progress"},
    {EALREADY, "operation already in progress"},
    {ENOTSOCK, "socket operation on non-socket"},
    {EDESTADDRREQ, "destination address required"},
    {EMSGSIZE, "message too long"},
    {EPROTOTYPE, "protocol wrong type for socket"},
    {ENOPROTOOPT, "protocol not available"},
    {EPROTONOSUPPORT, "protocol not supported"},
    {ESOCKTNOSUPPORT, "socket type not supported"},
    {ENOTSUP, "operation not supported"},
    {EPFNOSUPPORT, "protocol family not supported"},
    {EAFNOSUPPORT, "address family not supported by protocol family"},
    {EADDRINUSE, "address already in use"},
    {EADDRNOTAVAIL, "can't assign requested address"},
    {ENETDOWN, "network is down"},
    {ENETUNREACH, "network is unreachable"},
    {ENETRESET, "network dropped connection on reset"},
    {ECONNABORTED, "software caused connection abort"},
    {ECONNRESET, "connection reset by peer"},
    {ENOBUFS, "no buffer space available"},
    {EISCONN, "socket is already connected"},
    {ENOTCONN, "socket is not connected"},
    {ESHUTDOWN, "can't send after socket shutdown"},
    {ETOOMANYREFS, "too many references: can't splice"},
    {ETIMEDOUT, "operation timed out"},
    {ECONNREFUSED, "connection refused"},
    {ELOOP, "too many levels of symbolic links"},
    {ENAMETOOLONG, "file name too long"},
    {EHOSTDOWN, "host is down"},
    {EHOSTUNREACH, "no route to host"},
    {ENOTEMPTY, "directory not empty"},
#ifdef EPROCLIM
    {EPROCLIM, "too many processes"},
#endif
    {EUSERS, "too many users"},
    {EDQUOT, "disc quota exceeded"},
    {ESTALE, "stale NFS file handle"},
    {EREMOTE, "too many levels of remote in path"},
#ifdef EBADRPC
    {EBADRPC, "RPC struct is bad"},
    {ERPCMISMATCH, "RPC version wrong"},
    {EPROGUNAVAIL, "RPC prog. not avail"},
    {EPROGMISMATCH, "program version wrong"},
    {EPROCUNAVAIL, "bad procedure for program"},
#endif
    {ENOLCK, "no locks available"},
    {ENOSYS, "function not implemented"},
#ifdef EFTYPE
    {EFTYPE, "inappropriate file type or format"},
#endif
#ifdef EAUTH
    {EAUTH, "authentication error"},
    {ENEEDAUTH, "need authenticator"},
#endif
#ifdef EPWROFF
    {EPWROFF, "device power is off"},
    {EDEVERR, "device error"},
#endif
    {EOVERFLOW, "value too large to be stored in data type"},
#ifdef EBADEXEC
    {EBADEXEC, "bad executable (or shared library)"},
    {EBADARCH, "bad CPU type in executable"},
    {ESHLIBVERS, "shared library version mismatch"},
    {EBADMACHO, "malformed Mach-o file"},
#endif
    {ECANCELED, "operation canceled"},
    {EIDRM, "identifier removed"},
    {ENOMSG, "no message of desired type"},
    {EILSEQ, "illegal byte sequence"},
#ifdef ENOATTR
    {ENOATTR, "attribute not found"},
#endif
    {EBADMSG, "bad message"},
    {EMULTIHOP, "EMULTIHOP (Reserved)"},
    {ENODATA, "no message available on STREAM"},
    {ENOLINK, "ENOLINK (Reserved)"},
    {ENOSR, "no STREAM resources"},
    {ENOSTR, "not a STREAM"},
    {EPROTO, "protocol error"},
    {ETIME, "STREAM ioctl timeout"},
    {EOPNOTSUPP, "operation not supported on socket"},
#ifdef ENOPOLICY
    {ENOPOLICY, "policy not found"},
#endif
    {ENOTRECOVERABLE, "state not recoverable"},
    {EOWNERDEAD, "previous owner died"},
#ifdef EQFULL
    {EQFULL, "interface output queue is full"},
#endif
};

} // namespace

std::string errnoText(int errorNumber) {
  // A plain scan, so that the first of two rows with one number wins.
  for (const Reason &reason : kReasons) {
    if (reason.errorNumber == errorNumber) {
      return std::string(reason.text);
    }
  }
  return "errno " + std::to_string(errorNumber);
}
