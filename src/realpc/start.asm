; The start of the executable. DOS enters here with DS = ES = the PSP and CS at the first
; paragraph of the code; the data follow the code at the paragraph __code_paragraphs on.
; Sets DS = ES = SS to the data segment, the stack at its top, clears the zeroed data and calls
; DosMain with the PSP's segment.
bits 16
section .start

extern DosMain, DataSegment
extern __code_paragraphs, __bss_start, __bss_end, __stack_top
global _start

_start:
  mov dx, ds
  mov ax, cs
  add ax, __code_paragraphs
  mov ds, ax
  mov es, ax
  cli
  mov ss, ax
  mov esp, __stack_top
  sti
  cld
  mov di, __bss_start
  mov cx, __bss_end
  sub cx, di
  xor al, al
  rep stosb
  mov [DataSegment], ds
  movzx edx, dx
  push edx
  call dword DosMain
  mov ax, 0x4C02
  int 0x21

section .note.GNU-stack noalloc noexec nowrite progbits
