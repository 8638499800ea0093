#pragma once
// Result codes of the transport: 0 success; the cache filter turns the others
// into messages.

namespace qvr {

enum TransportResult : int {
    kResultRefused = -1,  // the host refused to connect
    kResultOk = 0,
    kResultNoMemory = 1,
    kResultNetworkStart = 2,  // network start-up failed, or the connection could not be opened
    kResultNoSession = 3,
    kResultNoHeader = 4,
    kResultParserState = 5,
    kResultSessionIdReset = 8,  // the reply's session id was 0xFFFF
    kResultChecksum = 11,
    kResultCompressionMethod = 15,
    kResultDecompressFailed = 17,
    kResultAlgorithm = 18,
    kResultEncryptFailed = 19,
    kResultDecryptFailed = 20,
    kResultNewSessionKey = 22,  // send again under the new key
    kResultBadExtension = 23,
    kResultNoCredentials = 24,
    kResultUnknownVersion = 27,
    kResultNoKeyForReply = 30,
    kResultBadHttpHeader = 31,
    kResultBeyondContentLength = 32,
    kResultContentLengthMismatch = 33,
    kResultHttpStatus = 34,
    kResultPayloadTooLarge = 36,
    kResultNetworkOther = 37,
    kResultTimedOut = 39,
    kResultNoKeyForRequest = 40,
    kResultSessionIdZero = 41,
    kResultHostUnresolved = 42,
    kResultConnectionLost = 46,
    kResultNotSocket = 47,
    kResultSendAgain = 49,
    kResultWaitFailed = 50,
    kResultAuthFailed = 51,
    kResultReplyTooLarge = 52,  // the reply grew past the session's reply limit
};

}  // namespace qvr
