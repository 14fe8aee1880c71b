/*
 * Drives a document scanner through SANE, from finding the device to saving pages. The library
 * session is shared by the scanner objects of the process and counted in SaneState, while each
 * object owns at most one open Device. Settings are remembered and applied as soon as a device is
 * open, so they may come before or after SelectSource. A page loop alternates IsHavePaper, which
 * finds paper by really starting a page, with TwainScanImage, which reads that started page,
 * converts it and saves it. A failed page is cancelled before the error is returned.
 */
#include "imaging/CSaneScanner.h"

#include "imaging/BackendThreadWatch.h"
#include "imaging/CRawImage.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

constexpr quint32 kEncoderDefaults = 3;
// Upper limit of one sane_read request, 1,048,576 bytes.
constexpr int kReadChunk = 1 << 20;
// How long the backend's reader may take to finish or to settle in a wait; under heavy load a
// thread can go unscheduled for a while. Past it the backend is let cancel the reader anyway.
constexpr std::chrono::milliseconds kReaderSettleBound(5000);

// The name is what sane_open takes; the model is what gets compared with the supported models.
struct DeviceEntry {
    QString name;
    QString model;
};

// The process's one SANE session: initialised on first use by any scanner object, ended when
// the last one goes. The library is not safe for calls from two threads at once.
struct SaneState {
    // Guards the library calls and the two fields below, and is held by the scanner's methods
    // while they use their device. It is not recursive, so a method that locks it must not be
    // called with it held.
    std::mutex mutex;
    // Number of scanner objects that have joined the session; m_sessionStarted makes each count
    // once.
    int users = 0;
    bool initialised = false;
    // The last device list, readable while a scan holds the library.
    std::mutex listMutex;
    std::vector<DeviceEntry> lastDevices;
};

SaneState& State()
{
    static SaneState state;
    return state;
}

// Caller holds the mutex.
void EnsureInitialised()
{
    // When sane_init fails the flag stays false, so the next call tries again.
    SaneState& state = State();
    if (!state.initialised) {
        SANE_Int version = 0;
        state.initialised = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
    }
}

// Caller holds the mutex.
std::vector<DeviceEntry> LocalDevices()
{
    std::vector<DeviceEntry> devices;
    const SANE_Device** list = nullptr;
    // SANE_TRUE asks for local devices only. The list ends with a null pointer and belongs to the
    // library, which may replace it on the next query, so the strings are copied out.
    if (State().initialised && sane_get_devices(&list, SANE_TRUE) == SANE_STATUS_GOOD && list) {
        for (int i = 0; list[i]; ++i)
            devices.push_back({QString::fromUtf8(list[i]->name), QString::fromUtf8(list[i]->model ? list[i]->model : "")});
    }
    // Taken while the main mutex is held. The reader in FindSupportedScanner takes this lock
    // without holding the main one, so the two can't block each other. A failed query stores an
    // empty list as well.
    const std::lock_guard listLock(State().listMutex);
    State().lastDevices = devices;
    return devices;
}

bool IsDuplexSource(const QString& source)
{
    return source.contains(QLatin1String("duplex"), Qt::CaseInsensitive);
}

bool IsFeederSource(const QString& source)
{
    return source.contains(QLatin1String("ADF"), Qt::CaseInsensitive) || source.contains(QLatin1String("feeder"), Qt::CaseInsensitive)
        || IsDuplexSource(source);
}

}  // namespace

// An open SANE device and its options, looked up by name (indices change between backends and
// after an option reload).
// The backend cancels its reader thread in a way that is only safe while that thread waits (see
// BackendThreadWatch): every cancel first lets the reader settle.
struct CSaneScanner::Device {
    // Null until sane_open has succeeded; the destructor cancels and closes only a non-null
    // handle.
    SANE_Handle handle = nullptr;
    QString name;
    BackendThreadWatch readers;

    ~Device()
    {
        // The cancel comes first so that the reader has settled and the scan has ended before the
        // handle goes away.
        if (handle) {
            Cancel();
            sane_close(handle);
        }
    }

    SANE_Status Start()
    {
        // What was remembered of an earlier start is dropped first, so that later waits concern
        // the threads of this start.
        readers.Forget();
        return readers.Track([this] { return sane_start(handle); });
    }

    void Cancel()
    {
        // The wait must come before sane_cancel. It is bounded, so a reader that doesn't settle
        // delays the cancel by about five seconds at most instead of blocking it for good.
        readers.WaitUntilQuiet(kReaderSettleBound);
        sane_cancel(handle);
        readers.Forget();
    }

    int FindOption(const char* optionName) const
    {
        // Option 0 of a SANE device holds the number of options, itself included, so the search
        // runs from 1 to count - 1. Group headings may have no name, hence the null check. The
        // result -1 is turned into a null descriptor by Option().
        SANE_Int count = 0;
        if (sane_control_option(handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
            return -1;
        for (int i = 1; i < count; ++i) {
            const SANE_Option_Descriptor* option = sane_get_option_descriptor(handle, i);
            if (option && option->name && std::strcmp(option->name, optionName) == 0)
                return i;
        }
        return -1;
    }

    const SANE_Option_Descriptor* Option(int index) const { return index > 0 ? sane_get_option_descriptor(handle, index) : nullptr; }

    QStringList StringChoices(const char* optionName) const
    {
        QStringList choices;
        // A missing option and one without a string list both give an empty list, which
        // ApplySettings takes as nothing to choose from. The list itself ends with a null pointer.
        const SANE_Option_Descriptor* option = Option(FindOption(optionName));
        if (option && option->constraint_type == SANE_CONSTRAINT_STRING_LIST)
            for (int i = 0; option->constraint.string_list[i]; ++i)
                choices << QString::fromUtf8(option->constraint.string_list[i]);
        return choices;
    }

    bool SetString(const char* optionName, const QString& value) const
    {
        const int index = FindOption(optionName);
        const SANE_Option_Descriptor* option = Option(index);
        if (!option || option->type != SANE_TYPE_STRING || !SANE_OPTION_IS_SETTABLE(option->cap) || option->size <= 0)
            return false;
        // The buffer has the full size the option declares, because a backend may write the value
        // it really took back into it. One byte is kept for the terminator: with a size of 8, at
        // most 7 bytes of text are copied.
        std::vector<char> buffer(size_t(option->size), '\0');
        const QByteArray text = value.toUtf8();
        std::strncpy(buffer.data(), text.constData(), buffer.size() - 1);
        SANE_Int info = 0;
        return sane_control_option(handle, index, SANE_ACTION_SET_VALUE, buffer.data(), &info) == SANE_STATUS_GOOD;
    }

    QString GetString(const char* optionName) const
    {
        const int index = FindOption(optionName);
        const SANE_Option_Descriptor* option = Option(index);
        if (!option || option->type != SANE_TYPE_STRING || option->size <= 0)
            return {};
        // One byte more than the option's size, so the text is terminated even if the backend
        // fills the whole buffer.
        std::vector<char> buffer(size_t(option->size) + 1, '\0');
        if (sane_control_option(handle, index, SANE_ACTION_GET_VALUE, buffer.data(), nullptr) != SANE_STATUS_GOOD)
            return {};
        return QString::fromUtf8(buffer.data());
    }

    // Resolution options are integers in some backends and fixed-point in others.
    bool SetResolution(int dpi) const
    {
        const int index = FindOption(SANE_NAME_SCAN_RESOLUTION);
        const SANE_Option_Descriptor* option = Option(index);
        if (!option || !SANE_OPTION_IS_SETTABLE(option->cap))
            return false;
        // Fixed-point values carry 16 fraction bits: 300 dpi is sent as 300 * 65536 = 19,660,800.
        // A success may still mean that the backend rounded the value, which is why ReadPage asks
        // for the resolution again.
        SANE_Word value = option->type == SANE_TYPE_FIXED ? SANE_FIX(dpi) : SANE_Word(dpi);
        SANE_Int info = 0;
        return sane_control_option(handle, index, SANE_ACTION_SET_VALUE, &value, &info) == SANE_STATUS_GOOD;
    }

    int GetResolution() const
    {
        const int index = FindOption(SANE_NAME_SCAN_RESOLUTION);
        const SANE_Option_Descriptor* option = Option(index);
        SANE_Word value = 0;
        if (!option || sane_control_option(handle, index, SANE_ACTION_GET_VALUE, &value, nullptr) != SANE_STATUS_GOOD)
            return 0;
        // Adding 0.5 rounds to the nearest whole number, so a fixed-point 299.99 is reported as
        // 300 and not 299.
        return option->type == SANE_TYPE_FIXED ? int(SANE_UNFIX(value) + 0.5) : int(value);
    }
};

namespace {

// One frame's bytes as a CDib: lineart stays 1-bit (a set bit is black in both), grey 8-bit,
// colour 24-bit; 16-bit samples keep their high byte.
bool FrameToImage(const SANE_Parameters& p, const QByteArray& bytes, int dpi, CRawImage& image)
{
    const bool colour = p.format == SANE_FRAME_RGB;
    const int width = p.pixels_per_line, height = p.lines;
    // Grey of 8 or 16 bits becomes 8-bit, and colour becomes 24-bit whatever its sample depth.
    const int depth = p.depth == 1 && !colour ? 1 : (colour ? 24 : 8);
    if (!image.Create(width, height, depth, dpi))
        return false;
    const int channels = colour ? 3 : 1;
    for (int y = 0; y < height; ++y) {
        // Rows are found by the frame's own bytes_per_line, which may include padding and so
        // differ from the image's row length.
        const auto* line = reinterpret_cast<const uchar*>(bytes.constData()) + qint64(y) * p.bytes_per_line;
        uchar* out = image.GetRow(y);
        if (depth == 1) {
            // For a width of 10, used is 2 and the mask is 0xC0: the last byte keeps its two
            // picture bits and the six padding bits are cleared.
            const int used = (width + 7) / 8;
            std::memcpy(out, line, size_t(std::min(used, p.bytes_per_line)));
            if (width % 8)
                out[used - 1] &= uchar(0xFF << (8 - width % 8));
            continue;
        }
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                const qint64 sample = qint64(x) * channels + c;
                uchar value;
                if (p.depth == 16) {
                    quint16 wide;
                    std::memcpy(&wide, line + sample * 2, 2);   // native byte order
                    value = uchar(wide >> 8);
                } else if (p.depth == 1) {
                    // Reached for colour alone, since 1-bit grey was copied above; a set bit means
                    // full intensity.
                    value = (line[sample >> 3] >> (7 - (sample & 7))) & 1 ? 255 : 0;
                } else {
                    value = line[sample];
                }
                // SANE delivers red, green, blue, while the image stores blue first, so channel 0
                // goes to offset 2 and channel 2 to offset 0.
                out[qint64(x) * channels + (colour ? 2 - c : 0)] = value;
            }
    }
    return true;
}

void Invert(CDib& image)
{
    // Flips the whole buffer at once, padding included, which is why 1-bit rows need the clean-up
    // below.
    uchar* bits = image.GetBits();
    const qint64 bytes = image.GetBufferBytes();
    for (qint64 i = 0; i < bytes; ++i)
        bits[i] = uchar(~bits[i]);
    if (image.GetBitCount() == 1 && image.GetWidth() % 8) {
        // Keep the padding bits of each row clear.
        const int used = (image.GetWidth() + 7) / 8;
        const uchar mask = uchar(0xFF << (8 - image.GetWidth() % 8));
        for (int y = 0; y < image.GetHeight(); ++y)
            image.GetRow(y)[used - 1] &= mask;
    }
}

}  // namespace

CSaneScanner::CSaneScanner(QStringList supportedModels)
    : m_supportedModels(std::move(supportedModels))
{
}

CSaneScanner::~CSaneScanner()
{
    // The device must be closed before sane_exit, which invalidates open handles. An object that
    // never joined the session leaves the count alone, and the last one to leave ends the session.
    SaneState& state = State();
    const std::lock_guard lock(state.mutex);
    m_device.reset();
    if (m_sessionStarted && --state.users == 0 && state.initialised) {
        sane_exit();
        state.initialised = false;
    }
}

QStringList CSaneScanner::SupportedModels()
{
    return {
        QStringLiteral("fi-7160"), QStringLiteral("fi-7180"), QStringLiteral("fi-7260"), QStringLiteral("fi-7280"),
        QStringLiteral("fi-7030"), QStringLiteral("fi-800R"), QStringLiteral("fi-6130"), QStringLiteral("fi-6230"),
        QStringLiteral("fi-6140"), QStringLiteral("fi-6240"), QStringLiteral("DR-C225"), QStringLiteral("DR-C230"),
        QStringLiteral("DR-C240"), QStringLiteral("DR-M160"), QStringLiteral("DR-M260"), QStringLiteral("DR-G1100"),
        QStringLiteral("AV176+"), QStringLiteral("AD240U"), QStringLiteral("DS-530"), QStringLiteral("DS-770"),
        QStringLiteral("ADS-2200"), QStringLiteral("frontend-tester"),
    };
}

int CSaneScanner::DpiForResolutionIndex(int index)
{
    switch (index) {
    case 0: return 150;
    case 1: return 200;
    case 2: return 300;
    default: return 600;
    }
}

int CSaneScanner::TwainScanStart(int)
{
    SaneState& state = State();
    const std::lock_guard lock(state.mutex);
    // Repeated calls, such as the one in SelectSource, must not count the same object twice, or
    // the session would outlive its last user.
    if (!m_sessionStarted) {
        m_sessionStarted = true;
        ++state.users;
    }
    EnsureInitialised();
    return 0;
}

int CSaneScanner::FindSupportedScanner(QString& model)
{
    SaneState& state = State();
    std::vector<DeviceEntry> devices;
    {
        // A page being read holds the library for a while; the probe then answers from the
        // last list rather than keep the window waiting.
        std::unique_lock lock(state.mutex, std::try_to_lock);
        if (lock.owns_lock()) {
            if (!m_sessionStarted) {
                m_sessionStarted = true;
                ++state.users;
            }
            EnsureInitialised();
            devices = LocalDevices();
        } else {
            const std::lock_guard listLock(state.listMutex);
            devices = state.lastDevices;
        }
    }
    // Devices form the outer loop, so the first listed device with a supported model wins. Without
    // a match, model is left untouched.
    for (const DeviceEntry& device : devices)
        for (const QString& supported : m_supportedModels)
            if (device.model == supported) {
                model = supported;
                return 1;
            }
    return 0;
}

int CSaneScanner::SelectSource(int, const QString& model)
{
    // Called before the lock is taken, because it locks the same mutex itself.
    TwainScanStart(0);
    const std::lock_guard lock(State().mutex);
    for (const DeviceEntry& device : LocalDevices()) {
        if (device.model != model)
            continue;
        // The device is already open and is kept, together with a page that IsHavePaper may have
        // started.
        if (m_device && m_device->name == device.name)
            break;
        // The old device is cancelled and closed before the new one is opened. A started page
        // belonged to it, so its flag goes too.
        m_device.reset();
        m_frameStarted = false;
        auto opened = std::make_unique<Device>();
        if (sane_open(device.name.toUtf8().constData(), &opened->handle) == SANE_STATUS_GOOD && opened->handle) {
            opened->name = device.name;
            m_device = std::move(opened);
        } else {
            // Keeps the Device destructor from cancelling and closing a handle that was not
            // opened.
            opened->handle = nullptr;
        }
        break;
    }
    // A new run begins, so a flatbed may deliver its one page again.
    m_pagesScanned = 0;
    if (m_device && m_haveSettings)
        ApplySettings();
    return 0;
}

int CSaneScanner::SetScanParam(const ScanPara& para)
{
    const std::lock_guard lock(State().mutex);
    // Remembered even without a device; SelectSource applies the settings once one is open.
    m_haveSettings = true;
    m_dpi = DpiForResolutionIndex(para.Resolution);
    m_duplex = para.TwoSidedScan != 0;
    m_invert = para.ImageInvert != 0;
    m_pagesScanned = 0;
    if (m_device)
        ApplySettings();
    return 0;
}

// Caller holds the mutex and has a device.
void CSaneScanner::ApplySettings()
{
    const Device& device = *m_device;
    const QStringList modes = device.StringChoices(SANE_NAME_SCAN_MODE);
    // The first mode that looks like colour wins, so "24bit Color" matches as well as "Color". If
    // none does, the device keeps its current mode.
    for (const QString& mode : modes)
        if (mode.compare(QLatin1String(SANE_VALUE_SCAN_MODE_COLOR), Qt::CaseInsensitive) == 0
            || mode.contains(QLatin1String("colo"), Qt::CaseInsensitive)) {
            device.SetString(SANE_NAME_SCAN_MODE, mode);
            break;
        }
    device.SetResolution(m_dpi);

    const QStringList sources = device.StringChoices(SANE_NAME_SCAN_SOURCE);
    QString chosen;
    if (m_duplex)
        for (const QString& source : sources)
            if (IsDuplexSource(source)) {
                chosen = source;
                break;
            }
    // Also the fallback when duplex was asked for but isn't offered. Given "Flatbed", "ADF Front",
    // "ADF Back" and "ADF Duplex", a one-sided scan takes "ADF Front" and a duplex scan "ADF
    // Duplex".
    if (chosen.isEmpty())
        for (const QString& source : sources)
            if (IsFeederSource(source) && !IsDuplexSource(source) && !source.contains(QLatin1String("back"), Qt::CaseInsensitive)) {
                chosen = source;
                break;
            }
    if (!chosen.isEmpty())
        device.SetString(SANE_NAME_SCAN_SOURCE, chosen);
    // A device without a source option feeds sheets; one that offers no feeder is a flatbed.
    const QString current = device.GetString(SANE_NAME_SCAN_SOURCE);
    // Judged by the source the device reports back, not by the one requested, since the device may
    // have refused it.
    m_feeder = sources.isEmpty() || IsFeederSource(current);
}

int CSaneScanner::TwainScanImage(const QString& path)
{
    const std::lock_guard lock(State().mutex);
    if (!m_device)
        return 1;
    // After a success nothing is cancelled, because that would end the feeder's batch. After a
    // failure the cancel lets the next page begin with a fresh start.
    const int result = ReadPage(path);
    if (result != 0 && m_device)
        m_device->Cancel();
    return result;
}

// Caller holds the mutex and has a device.
int CSaneScanner::ReadPage(const QString& path)
{
    SANE_Handle handle = m_device->handle;
    // A page that IsHavePaper started is read as it is; starting again here would skip it.
    if (!m_frameStarted) {
        const SANE_Status started = m_device->Start();
        if (started != SANE_STATUS_GOOD)
            return int(started);
    }
    // Cleared before the first possible failure, so a broken page can't be taken for a waiting
    // one.
    m_frameStarted = false;
    SANE_Parameters p;
    // Asked after the start, when SANE guarantees that the values describe the actual frame.
    if (sane_get_parameters(handle, &p) != SANE_STATUS_GOOD)
        return -1;
    const bool supportedFormat = p.format == SANE_FRAME_GRAY || p.format == SANE_FRAME_RGB;
    // One frame must hold the whole page, so colour sent as separate planes is refused. SANE
    // reports an unknown height as -1 lines, which is refused too because the buffer is sized in
    // advance.
    if (!supportedFormat || !p.last_frame || (p.depth != 1 && p.depth != 8 && p.depth != 16) || p.pixels_per_line <= 0
        || p.lines <= 0 || p.bytes_per_line <= 0)
        return -1;
    // Multiplied in 64 bits and checked against the limit before anything is allocated.
    const qint64 expected = qint64(p.bytes_per_line) * p.lines;
    if (expected > CDib::kMaxBufferBytes)
        return -1;
    QByteArray bytes(expected, Qt::Uninitialized);
    qint64 received = 0;
    char beyond[4096];
    for (;;) {
        SANE_Int length = 0;
        const qint64 room = expected - received;
        // The read that hands over the frame's last byte makes the backend cancel its reader, so
        // that byte is asked for alone, once the reader has finished writing.
        if (room == 1)
            m_device->readers.WaitUntilQuiet(kReaderSettleBound);
        // Once the frame is full, one more read must report its end.
        auto* target = room > 0 ? reinterpret_cast<SANE_Byte*>(bytes.data()) + received : reinterpret_cast<SANE_Byte*>(beyond);
        // For a frame of 2,500,000 bytes, full reads ask for 1,048,576, 1,048,576 and 402,847
        // bytes, then for the last byte alone, then once more into the spare buffer, where the end
        // of the frame is expected. Short reads just add rounds.
        const auto chunk = SANE_Int(room > 1 ? std::min<qint64>(kReadChunk, room - 1) : room == 1 ? 1 : qint64(sizeof beyond));
        const SANE_Status status = sane_read(handle, target, chunk, &length);
        if (status == SANE_STATUS_EOF)
            break;
        if (status != SANE_STATUS_GOOD)
            return int(status);
        if (length > 0 && room <= 0)
            return -1;   // more bytes than the frame announced
        if (length > 0)
            received += length;
    }
    // A page cut short (cancelled or broken off) is not saved.
    if (received != expected)
        return -1;

    CRawImage page;
    const int dpi = m_device->GetResolution();
    if (!FrameToImage(p, bytes, dpi > 0 ? dpi : m_dpi, page))
        return -1;
    if (m_invert)
        Invert(page);
    // Counted before saving, so a flatbed page whose file couldn't be written still uses up the
    // run.
    ++m_pagesScanned;
    return page.Save(path, kEncoderDefaults) == 1 ? 0 : -1;
}

int CSaneScanner::IsHavePaper()
{
    const std::lock_guard lock(State().mutex);
    if (!m_device)
        return 0;
    if (m_frameStarted)
        return 1;
    // A flatbed would start again with or without a new sheet, so the page count has to end its
    // run.
    if (!m_feeder && m_pagesScanned >= 1)
        return 0;
    // An empty feeder shows up as a failed start. Other failures are also answered with 0, which
    // ends the page loop.
    const SANE_Status status = m_device->Start();
    if (status != SANE_STATUS_GOOD) {
        m_device->Cancel();
        return 0;
    }
    m_frameStarted = true;
    return 1;
}

int CSaneScanner::TwainScanEnd()
{
    const std::lock_guard lock(State().mutex);
    // Destroying the Device cancels and closes it. The SANE session stays open until the scanner
    // object itself goes.
    m_device.reset();
    m_frameStarted = false;
    return 0;
}

int CSaneScanner::GetSerialNumber(QString& serial)
{
    const std::lock_guard lock(State().mutex);
    serial = m_device ? m_device->name : QString();
    return 0;
}

int CSaneScanner::GetDeviceResolution()
{
    const std::lock_guard lock(State().mutex);
    return m_device ? m_device->GetResolution() : 0;
}

QString CSaneScanner::GetDeviceSource()
{
    const std::lock_guard lock(State().mutex);
    return m_device ? m_device->GetString(SANE_NAME_SCAN_SOURCE) : QString();
}
