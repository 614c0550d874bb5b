#pragma once
// Qt's string hashing leaves the upper halves of the AVX registers in use (it
// hashes with 256-bit AES instructions and does not clear them). Instructions
// without an AVX form, such as the SHA and AES instructions OpenSSL uses for the
// key derivation and for every page of an encrypted file, then run about twice
// as slow on Intel processors until the upper halves are cleared again.

// Clears the upper halves (vzeroupper) where the processor has AVX; does nothing elsewhere.
void ClearUpperVectorState();
// Whether the upper halves are in use now; false where the processor cannot tell.
bool UpperVectorStateInUse();
