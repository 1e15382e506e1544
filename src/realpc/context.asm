; Saving and resuming an execution context: RunResumable keeps the stack pointer and the
; registers a caller keeps, calls the body, and returns 0 when the body returns; ResumeRestart
; goes back to that stack pointer and returns 1 from RunResumable, leaving every frame between.
bits 16
section .text
; The C++ names of bool RunResumable(void (*)()) and void ResumeRestart() (pc/context.h).
global _Z12RunResumablePFvvE, _Z13ResumeRestartv

_Z12RunResumablePFvvE:
  push ebp
  push ebx
  push esi
  push edi
  mov [ResumeStack], esp
  mov eax, [esp+20]
  call eax
  xor eax, eax
.back:
  pop edi
  pop esi
  pop ebx
  pop ebp
  o32 ret

_Z13ResumeRestartv:
  mov esp, [ResumeStack]
  mov eax, 1
  jmp _Z12RunResumablePFvvE.back

section .bss
ResumeStack: resd 1

section .note.GNU-stack noalloc noexec nowrite progbits
