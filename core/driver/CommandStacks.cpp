// The command and response-format stacks of a node: the head belongs to the
// innermost command member in progress.

#include "core/driver/Node.h"

#include "core/errors/HResultException.h"

#include <comlib/comlib.h>

namespace {

const std::string& HeadOrEmpty(const CNode::CStringStack& stack)
{
    // Gives the returned reference something lasting to refer to when the stack is empty. A
    // reference to a real head holds only until that entry is popped.
    static const std::string empty;
    return stack.empty() ? empty : stack.front();
}

std::string PopHead(CNode::CStringStack& stack)
{
    if (stack.empty())
        ThrowHResult(E_FAIL); // a pop without its push: broken call discipline
    // The text is moved out first because pop_front destroys the entry.
    std::string head = std::move(stack.front());
    stack.pop_front();
    return head;
}

// The counterpart of PopHead for callers that must not throw: an empty stack is told by false and
// left as it is.
bool DropHead(CNode::CStringStack& stack) noexcept
{
    if (stack.empty())
        return false;
    stack.pop_front();
    return true;
}

} // namespace

void CNode::PushCommand(std::string command)
{
    m_commands.push_front(std::move(command));
}

std::string CNode::PopCommand()
{
    return PopHead(m_commands);
}

bool CNode::TryPopCommand() noexcept
{
    return DropHead(m_commands);
}

const std::string& CNode::GetCommandHead() const
{
    return HeadOrEmpty(m_commands);
}

void CNode::PushResponseFormat(std::string format)
{
    m_responseFormats.push_front(std::move(format));
}

std::string CNode::PopResponseFormat()
{
    return PopHead(m_responseFormats);
}

bool CNode::TryPopResponseFormat() noexcept
{
    return DropHead(m_responseFormats);
}

const std::string& CNode::GetResponseFormatHead() const
{
    return HeadOrEmpty(m_responseFormats);
}

CCommandScope::CCommandScope(CNode& node, std::string command) : m_node(node), m_hasResponseFormat(false)
{
    m_node.PushCommand(std::move(command));
}

CCommandScope::CCommandScope(CNode& node, std::string command, std::string responseFormat)
    : m_node(node), m_hasResponseFormat(true)
{
    m_node.PushCommand(std::move(command));
    // If this push throws, the constructor has not finished and the destructor will not run, so
    // the command pushed above has to be taken off here.
    try {
        m_node.PushResponseFormat(std::move(responseFormat));
    } catch (...) {
        m_node.TryPopCommand();
        throw;
    }
}

HRESULT CCommandScope::End() noexcept
{
    if (!m_ended) {
        // Set before popping, so a later call cannot take entries of an enclosing scope; it only
        // repeats m_result.
        m_ended = true;
        // Both stacks are popped even when the first was already empty.
        const bool command = m_node.TryPopCommand();
        // A scope made without a response format leaves that stack alone, since its head would
        // belong to an enclosing member.
        const bool format = !m_hasResponseFormat || m_node.TryPopResponseFormat();
        m_result = command && format ? S_OK : E_FAIL;
    }
    return m_result;
}
