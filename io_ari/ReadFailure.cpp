/*
 * Prints the failure and throws it; the step prefix `what` goes only to stdout, so the exception
 * text carries the message alone.
 */
#include "ReadFailure.h"

#include <iostream>

#include "KelFB/IOException.h"

namespace ioari {

void failRead(const std::string& what, const std::string& message)
{
    std::cout << "ERROR: ARI: " << what << message << std::endl;
    KelFB::IOException error;
    error << "ARI: " << message;
    throw error;
}

void failRead(const std::string& what, const ArriRaw::ErrorValue& status) { failRead(what, std::string(status.message())); }

} // namespace ioari
