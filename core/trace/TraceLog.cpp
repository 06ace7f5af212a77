#include "core/trace/TraceLog.h"

#include "core/trace/TracePaths.h"
#include "core/trace/XmlEscape.h"

#include <comrt/win32.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

constexpr std::string_view kRootElement = "TraceRecords";
constexpr std::string_view kLineEnd = "\r\n";

} // namespace

CTraceLog::CTraceLog() : m_processId(GetCurrentProcessId()), m_clock(&SystemTraceClock())
{}

CTraceLog::~CTraceLog()
{
    FinishFile();
    ReleaseListeners();
}

HRESULT CTraceLog::PrepareForInitialize(const std::string& identifier)
{
    m_identifier = identifier;
    HRESULT hr = LoadListeners();
    if (FAILED(hr))
        return hr;
    return m_enabled ? Open() : S_OK;
}

HRESULT CTraceLog::Open()
{
    // A file still held (an earlier Initialize that failed, or a full file) is finished first, so a new
    // Initialize always gets a fresh file and no handle is lost.
    FinishFile();
    if (!m_traceName.empty())
        return OpenFile(BuildNamedFilePath());
    // The default name holds the time to the second: a session that finds it taken (another session of the same
    // second, or anything planted there) takes the next free numbered name, and writes over nothing.
    const TraceLocalTime time = m_clock->LocalTime();
    const HRESULT taken = HRESULT_FROM_WIN32(ERROR_FILE_EXISTS);
    for (unsigned number = 1; number <= kDefaultNameNumbers; ++number) {
        const HRESULT hr = OpenFileAs(BuildDefaultFilePath(time, number), TraceFileCreation::New);
        if (hr != taken)
            return hr;
    }
    m_openFailure = "Cannot create a trace file: '" + BuildDefaultFilePath(time) + "' and its numbered names up to '" +
                    BuildDefaultFilePath(time, kDefaultNameNumbers) +
                    "' are all taken. Move old traces away, or give the trace a name with TraceName in DriverSetup.";
    return taken;
}

HRESULT CTraceLog::OpenFile(const std::string& path)
{
    return OpenFileAs(path, TraceFileCreation::Replace);
}

HRESULT CTraceLog::OpenFileAs(const std::string& path, TraceFileCreation creation)
{
    FinishFile();
    m_openFailure.clear();
    HRESULT hr = m_file.Create(path, creation);
    if (FAILED(hr)) {
        m_openFailure = "Cannot create the trace file '" + path + "': " + m_file.CreateFailure() + ".";
        return hr;
    }
    m_filePath = path;
    ++m_fileGeneration;
    m_state = TraceStateOpen;
    m_closeRequested = false;
    m_eventBuffer.clear();
    m_elements.clear();
    m_startTagOpen = false;

    std::string header = "<?xml version=\"1.0\"?>";
    header += kLineEnd;
    if (m_stylesheet.empty())
        m_stylesheet = BuildStylesheetPath("trace.xslt");
    else if (m_stylesheet.find('/') == std::string::npos)
        m_stylesheet = BuildStylesheetPath(m_stylesheet);
    if (TraceFileExists(m_stylesheet)) {
        header += "<?xml-stylesheet type=\"text/xsl\" href=\"file:\\\\";
        AppendXmlAttributeValue(header, m_stylesheet);
        header += "\"?>";
        header += kLineEnd;
    }
    m_file.Write(header); // write failures while tracing are ignored
    StartElement(kRootElement, false);
    return S_OK;
}

HRESULT CTraceLog::Close()
{
    FinishFile();
    m_closeRequested = false;
    m_state = TraceStateClosed;
    return S_OK;
}

void CTraceLog::FinishFile()
{
    if (m_file.IsOpen()) {
        // Normally only the root is open; a call record cut short is ended too, so the file stays well-formed.
        while (!m_elements.empty())
            EndElement(false);
        m_file.Close();
    }
    m_elements.clear();
    m_startTagOpen = false;
    m_eventBuffer.clear();
    m_filePath.clear();
    m_state = TraceStateClosed;
}

HRESULT CTraceLog::PeriodicFlush()
{
    const int64_t now = m_clock->Now();
    const int64_t elapsed = now - m_lastCheck;
    // A clock set back counts as a passed interval rather than postponing every check.
    if (elapsed >= 0 && elapsed / 60 < m_saveInterval)
        return S_OK;
    if (!m_file.IsOpen()) {
        m_lastCheck = now;
        return S_OK;
    }
    HRESULT hr = m_file.Flush();
    if (FAILED(hr)) {
        m_lastCheck = now;
        return hr;
    }
    uint64_t size = 0;
    hr = m_file.Size(size);
    if (SUCCEEDED(hr) && m_sizeMax >= 0 && size > static_cast<uint64_t>(m_sizeMax)) {
        // The limit holds even when tracing was switched off while the file is open.
        hr = m_enabled ? S_OK : E_UNEXPECTED;
        m_state = TraceStateFull;
    }
    m_lastCheck = now;
    return hr;
}

// --- element writer ---

void CTraceLog::Emit(std::string_view text, bool mirror)
{
    m_file.Write(text); // write failures while tracing are ignored
    if (mirror && !m_listeners.empty())
        m_eventBuffer += text;
}

HRESULT CTraceLog::StartElement(std::string_view name, bool mirror)
{
    if (!m_file.IsOpen())
        return S_OK;
    std::string text;
    if (m_startTagOpen) {
        text = ">";
        text += kLineEnd;
        m_elements.back().hasChildren = true;
    }
    text.append(m_elements.size(), '\t');
    text += '<';
    text += name;
    m_startTagOpen = true;
    m_elements.push_back(OpenElement{std::string(name), false});
    Emit(text, mirror);
    return S_OK;
}

HRESULT CTraceLog::WriteAttribute(std::string_view name, std::string_view value)
{
    if (!m_file.IsOpen() || !m_startTagOpen)
        return S_OK;
    std::string text;
    text.reserve(name.size() + value.size() + 4);
    text += ' ';
    text += name;
    text += "=\"";
    AppendXmlAttributeValue(text, value);
    text += '"';
    Emit(text, true);
    return S_OK;
}

HRESULT CTraceLog::EndElement(bool mirror)
{
    if (!m_file.IsOpen() || m_elements.empty())
        return S_OK;
    OpenElement element = std::move(m_elements.back());
    m_elements.pop_back();
    std::string text;
    if (element.hasChildren) {
        text.append(m_elements.size(), '\t');
        text += "</";
        text += element.name;
        text += '>';
    } else {
        text = "/>";
    }
    text += kLineEnd;
    m_startTagOpen = false;
    Emit(text, mirror);
    return S_OK;
}

// --- paths ---

std::string CTraceLog::GetCurrentDirectoryPath()
{
    char buffer[kTraceMaxPath];
    if (::getcwd(buffer, sizeof buffer) == nullptr)
        return {};
    return buffer;
}

std::string CTraceLog::BuildNamedFilePath() const
{
    std::string name = m_traceName;
    if (!EqualsIgnoringCase(GetPathExtension(name), ".xml"))
        name += ".xml";
    return CombineTracePath(GetCurrentDirectoryPath(), name);
}

std::string CTraceLog::BuildDefaultFilePath(const TraceLocalTime& t, unsigned number) const
{
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "_%04d-%02d-%02d_%02d-%02d-%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    std::string name = m_identifier + stamp;
    // The number goes before the extension, joined as the stamp's parts are, so the name still reads as a trace of
    // that second and sorts after the first one.
    if (number > 1)
        name += "_" + std::to_string(number);
    return CombineTracePath(GetCurrentDirectoryPath(), name + ".xml");
}

std::string CTraceLog::BuildStylesheetPath(const std::string& name) const
{
    std::string file = name;
    // Only a name without any extension gets one, so "my.xsl" stays as it is.
    if (GetPathExtension(file).empty())
        file += ".xslt";
    return CombineTracePath(GetStylesheetDirectory(), file);
}

std::string CTraceLog::GetStylesheetDirectory() const
{
    return StylesheetDirectoryFor(GetIviStandardRootDir(), GetModuleCompanyName());
}
