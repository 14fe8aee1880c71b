/*
 * Turns failure codes into short Chinese reasons, with one switch for errno values and one for the
 * error kinds of QFileDevice. Both are plain lookups without state. The errno value comes in as an
 * argument, so a caller has to keep it before another system call overwrites it. A code without
 * words of its own ends in a general text.
 */
#include "foundation/SystemErrorText.h"

#include <QFileDevice>

#include <cerrno>

QString SystemErrorText(int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("文件夹或文件不存在");
    case ENOTDIR:
        return QStringLiteral("路径中有一项不是文件夹");
    case EISDIR:
        return QStringLiteral("目标是一个文件夹");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有权限写入该位置");
    case EROFS:
        return QStringLiteral("该位置只读，不能写入");
    case ENOSPC:
        return QStringLiteral("磁盘空间不足");
    case EDQUOT:
        return QStringLiteral("超出磁盘配额");
    case EFBIG:
        return QStringLiteral("文件超过允许的大小");
    case ENAMETOOLONG:
        return QStringLiteral("文件名或路径过长");
    case EEXIST:
        return QStringLiteral("同名文件已存在");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("文件正被占用");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("打开的文件过多");
    case ENOMEM:
        return QStringLiteral("内存不足");
    case EIO:
        return QStringLiteral("磁盘读写出错");
    case ELOOP:
        return QStringLiteral("路径中的链接过多");
    case EINVAL:
        return QStringLiteral("文件名或位置无效");
    // A missing device, a stale network handle and an unreachable host share one text, since each
    // means the storage cannot be reached.
    case ENXIO:
    case ENODEV:
    case ESTALE:
    case ENOTCONN:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ETIMEDOUT:
        return QStringLiteral("存储位置无法访问");
    default:
        // Zero lands here too and reads as error number 0, so call this only after a real failure.
        return QStringLiteral("系统错误(错误号%1)").arg(error);
    }
}

QString FileDeviceErrorText(const QFileDevice& file)
{
    // NoError gives an empty text, so a message built from it would carry no reason.
    switch (file.error()) {
    case QFileDevice::NoError:
        return QString();
    case QFileDevice::ReadError:
        return QStringLiteral("读取文件出错");
    case QFileDevice::WriteError:
        return QStringLiteral("写入文件出错");
    case QFileDevice::FatalError:
        return QStringLiteral("文件操作出现严重错误");
    case QFileDevice::ResourceError:
        return QStringLiteral("磁盘空间或系统资源不足");
    case QFileDevice::OpenError:
        return QStringLiteral("文件无法打开");
    case QFileDevice::AbortError:
        return QStringLiteral("文件操作已中止");
    case QFileDevice::TimeOutError:
        return QStringLiteral("文件操作超时");
    case QFileDevice::RemoveError:
        return QStringLiteral("文件无法删除");
    case QFileDevice::RenameError:
        return QStringLiteral("文件无法改名");
    case QFileDevice::PositionError:
        return QStringLiteral("文件位置无效");
    case QFileDevice::ResizeError:
        return QStringLiteral("文件大小无法改变");
    case QFileDevice::PermissionsError:
        return QStringLiteral("没有权限访问该文件");
    case QFileDevice::CopyError:
        return QStringLiteral("文件无法复制");
    // Leaves the switch for the general text below, as does a value that has no case.
    case QFileDevice::UnspecifiedError:
        break;
    }
    return QStringLiteral("文件操作失败");
}
