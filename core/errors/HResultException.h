#pragma once
// A failure raised as an exception inside the driver core (a broken call
// discipline, a failed lock set-up). The interface boundary catches it and
// returns its HRESULT.

#include <comrt/hresult.h>

#include <exception>

class CHResultException : public std::exception {
public:
    explicit CHResultException(HRESULT hr) noexcept : m_hr(hr) {}
    HRESULT Error() const noexcept { return m_hr; }
    const char* what() const noexcept override { return "driver core failure"; }

private:
    HRESULT m_hr;
};

[[noreturn]] inline void ThrowHResult(HRESULT hr)
{
    throw CHResultException(hr);
}
