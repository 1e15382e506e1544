// UNBUILT: placeholder bodies so the tree links; the owner replaces this file.
#include "display/bank_routines.h"
void NoBankSelect(int16_t) {}
void Et3000BankSelect(int16_t) {}
void Et4000BankSelect(int16_t) {}
void TridentBankSelect(int16_t) {}
void Video7BankSelect(int16_t) {}
void ParadiseBankSelect(int16_t) {}
void ChipsTechBankSelect(int16_t) {}
void AtiBankSelect(int16_t) {}
void EverexBankSelect(int16_t) {}
void AheadABankSelect(int16_t) {}
void AheadBBankSelect(int16_t) {}
void OakBankSelect(int16_t) {}
