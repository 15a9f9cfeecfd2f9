#pragma once
// The page's command messages ({cmd, args}) as the registry's request.

#include "common/json.hpp"

typedef struct _JSCValue JSCValue;

namespace kalixo::platform {

/// Builds {"cmd":..,"args":{..}} from the value the page posted. A string argument is copied as it
/// is; any other argument goes through its JSON text, so it reads exactly as JSON.stringify gives it
/// (dates, toJSON, members left undefined). A large text argument (the snapshot of every record)
/// thus crosses without being escaped into JSON and parsed back. A message of another shape goes
/// whole through JSON text. Answers a discarded value when the message cannot be read as JSON.
Json request_from_message(JSCValue* message);

}  // namespace kalixo::platform
