// The trace writer of one driver object: an XML trace file of the calls served through the COM interfaces, and the
// trace listeners that receive each top-level call record.
//
// Not thread-safe on its own: every use happens under the owning driver object's lock.
#pragma once

#include "core/trace/TraceClock.h"
#include "core/trace/TraceFile.h"

#include <comrt/guid.h>
#include <comrt/hresult.h>
#include <comrt/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct IDispatch;
struct IEnumGUID;
typedef IEnumGUID IEnumCLSID;

enum TraceState : int32_t {
    TraceStateOpen = 0,
    TraceStateClosed = 1,
    TraceStateFull = 2,
};

class CTraceLog {
public:
    CTraceLog();
    ~CTraceLog(); // finishes an open file, releases the listeners
    CTraceLog(const CTraceLog&) = delete;
    CTraceLog& operator=(const CTraceLog&) = delete;

    // --- settings (DriverSetup); they persist from one Initialize to the next ---
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }
    void SetTraceName(std::string name) { m_traceName = std::move(name); }
    const std::string& GetTraceName() const { return m_traceName; }
    void SetSizeMax(int32_t bytes) { m_sizeMax = bytes; }
    int32_t GetSizeMax() const { return m_sizeMax; }
    void SetTraceArray(bool on) { m_traceArray = on; }
    bool GetTraceArray() const { return m_traceArray; }
    void SetArraySizeMax(int32_t count) { m_arraySizeMax = count; }
    int32_t GetArraySizeMax() const { return m_arraySizeMax; }
    void SetSaveInterval(int32_t minutes) { m_saveInterval = minutes; }
    int32_t GetSaveInterval() const { return m_saveInterval; }
    // The style-sheet name (DriverSetup "TraceTransform"); opening a file replaces it with the resolved path.
    void SetStylesheet(std::string name) { m_stylesheet = std::move(name); }
    const std::string& GetStylesheet() const { return m_stylesheet; }

    // The driver's identifier: default file-name prefix and second argument of every listener event.
    void SetIdentifier(std::string identifier) { m_identifier = std::move(identifier); }
    const std::string& GetIdentifier() const { return m_identifier; }
    uint32_t GetProcessId() const { return m_processId; }

    // The driver's Close runs inside its own traced call: the file is closed after that call's record.
    void RequestClose() { m_closeRequested = true; }
    bool IsCloseRequested() const { return m_closeRequested; }

    TraceState GetState() const { return m_state; }
    // The path of the file currently held (empty when none).
    const std::string& GetFilePath() const { return m_filePath; }

    // The trace set-up of every Initialize: store the identifier, create the listeners anew, and open the file
    // when tracing is enabled. Returns the first failure.
    HRESULT PrepareForInitialize(const std::string& identifier);

    // --- file ---
    // Opens a new file (TraceName, or Identifier plus the local time). A file still held is finished and closed
    // first. Returns the file error when the new file cannot be created. The default name is always a new file: when
    // it is taken, the first free of its numbered names (BuildDefaultFilePath), and
    // HRESULT_FROM_WIN32(ERROR_FILE_EXISTS) when all are. A TraceName is written over (CTraceFile::Create, Replace).
    HRESULT Open();
    HRESULT OpenFile(const std::string& path);
    // Why the last Open or OpenFile failed, naming the file and the cause (empty after one that succeeded).
    const std::string& GetOpenFailure() const { return m_openFailure; }
    HRESULT Close();
    // Flush and size check, at most once per SaveInterval minutes.
    HRESULT PeriodicFlush();

    // --- element writer (one element per line, tab indents, CR LF; all data in attributes) ---
    HRESULT StartElement(std::string_view name, bool mirror);
    HRESULT WriteAttribute(std::string_view name, std::string_view value);
    HRESULT EndElement(bool mirror);
    // Number of open elements, the root included; also the tab count before the next start tag.
    int32_t GetDepth() const { return static_cast<int32_t>(m_elements.size()); }
    // Changes with every file opened, so a call record never ends in a file it did not start in.
    uint64_t GetFileGeneration() const { return m_fileGeneration; }

    // --- listeners ---
    HRESULT LoadListeners();
    HRESULT AddListener(REFCLSID clsid);
    HRESULT EnumerateListenerClasses(IEnumCLSID** classes);
    HRESULT DispatchPendingEvent();
    HRESULT FireOnTraceEvent(LONG kind, const std::string& xml);
    size_t GetListenerCount() const { return m_listeners.size(); }

    // --- paths (never fail: an empty string instead) ---
    std::string BuildNamedFilePath() const;
    // Identifier, "_", the time as "%Y-%m-%d_%H-%M-%S" and ".xml" in the current folder; a number above 1 comes
    // before the extension: "Dorvex_2024-01-31_14-05-09_2.xml".
    std::string BuildDefaultFilePath(const TraceLocalTime& time, unsigned number = 1) const;
    // How many numbered default names one Open tries before it gives up.
    static constexpr unsigned kDefaultNameNumbers = 100;
    std::string BuildStylesheetPath(const std::string& name) const;
    std::string GetStylesheetDirectory() const;
    static std::string GetCurrentDirectoryPath();

    // --- time sources (tests replace them; null restores the system clock) ---
    void SetClock(ITraceClock* clock) { m_clock = clock ? clock : &SystemTraceClock(); }
    ITraceClock& GetClock() const { return *m_clock; }

private:
    struct OpenElement {
        std::string name;
        bool hasChildren = false;
    };

    HRESULT OpenFileAs(const std::string& path, TraceFileCreation creation);
    void Emit(std::string_view text, bool mirror);
    void FinishFile();
    void ReleaseListeners();

    std::string m_traceName;
    std::string m_identifier;
    std::string m_stylesheet;
    bool m_closeRequested = false;
    int64_t m_lastCheck = 0;
    uint32_t m_processId = 0;
    TraceState m_state = TraceStateClosed;
    bool m_enabled = false;
    int32_t m_sizeMax = 1000000;
    bool m_traceArray = false;
    int32_t m_arraySizeMax = 10;
    int32_t m_saveInterval = 1;
    bool m_startTagOpen = false;
    CTraceFile m_file;
    std::string m_filePath;
    std::string m_openFailure;
    uint64_t m_fileGeneration = 0;
    std::string m_eventBuffer;
    std::vector<OpenElement> m_elements;
    std::vector<IDispatch*> m_listeners; // one reference held on each
    ITraceClock* m_clock;
};
