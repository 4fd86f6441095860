#pragma once
// Lets OpenStore reach PostgreSQL for a postgres:// address; called once by programs that
// link the client (the standalone service, the service tests).

namespace qh::lb {

void UsePostgres();

}  // namespace qh::lb
