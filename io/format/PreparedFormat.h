#pragma once
// A write format cut into tokens once, for a template that lives as long as the program (a member row's command):
// formatting it then skips the tokenizer. The tokens point into the format, which must outlive this.

#include "io/format/WriteTokens.h"

#include <comrt/com.h>

#include <string_view>

class CPreparedFormat {
public:
    explicit CPreparedFormat(std::string_view format);
    CPreparedFormat(const CPreparedFormat&) = delete;
    CPreparedFormat& operator=(const CPreparedFormat&) = delete;

    // The tokenizer's result: a format that did not cut into tokens fails every use with it.
    HRESULT Status() const { return m_status; }
    const CWriteTokenList& Tokens() const { return m_tokens; }

private:
    CWriteTokenList m_tokens;
    HRESULT m_status = S_OK;
};
