#include "platform/CashoutSdk.h"

namespace {
// static: the cash-out SDK installed for the process; Install replaces it
std::shared_ptr<CashoutSdk> g_sdk;
}

void CashoutSdk::Install(std::shared_ptr<CashoutSdk> sdk) { g_sdk = std::move(sdk); }

CashoutSdk* CashoutSdk::Get() { return g_sdk.get(); }
