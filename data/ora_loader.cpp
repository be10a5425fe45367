// TnmqOraLoader: taking the connection.
#include "data/ora_loader.h"

#include "data/odac_connection.h"
#include "foundation/message_output.h"
#include "platform/exceptions.h"

void TnmqOraLoader::SetConnection(TnmqCustomConnection *connection) {
  auto *oracle = qobject_cast<TnmqODACConnection *>(connection);
  if (!oracle)
    throw Exception(QStringLiteral("TnmqOraLoader.SetConnection : falscher Klassentyp fuer die Connection: ") +
                    ComponentPath(connection));
  connection_ = oracle;
  session_ = oracle->Session();
}
