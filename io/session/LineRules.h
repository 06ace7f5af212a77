#pragma once

#include <string>

// How the session frames what it sends and reads, and the query that proves it in step with the meter, with the
// reply that query gets. The session holds them once; its exchange and buffer read them from here, so a change
// takes effect everywhere at once.
struct CLineRules {
    std::string readTerminator = "\n";
    std::string writeTerminator = "\n";
    std::string markerQuery = "*OPC?";
    std::string markerReply = "1";
};
