#pragma once
// A collaborator's change to the server's copy (POST /api/wifi/mutate).

#include "http_response.hpp"
#include "sessions.hpp"

namespace kalixo::lan {

/// Checks the change against the account's role and the stored record's version, applies it and
/// queues it for the owner's page; runs behind a checked session, under the lock.
Response handle_mutate(const SignedIn& in);

}  // namespace kalixo::lan
