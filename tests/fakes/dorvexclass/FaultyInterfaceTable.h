#pragma once
// A global interface table that fails where the test says and otherwise hands every call to the process's own,
// registered in front of it (run-time class table) for the life of the object.

#include <comrt/com.h>
#include <comrt/git.h>

#include <atomic>

class FaultyInterfaceTable {
public:
    enum class Fault {
        None,
        Create,
        Register,
        Get,
        Revoke
    };

    FaultyInterfaceTable();
    ~FaultyInterfaceTable();
    FaultyInterfaceTable(const FaultyInterfaceTable&) = delete;
    FaultyInterfaceTable& operator=(const FaultyInterfaceTable&) = delete;

    void Inject(Fault fault) { m_fault = fault; }

private:
    class Table;
    class Factory;
    std::atomic<Fault> m_fault{Fault::None};
    IGlobalInterfaceTable* m_real = nullptr;
    Table* m_table;
    Factory* m_factory;
    DWORD m_cookie = 0;
};
