/* The executable's image: the code from offset 0 of its own segment, then, from the next
   paragraph of the file, the data segment: initialised data from offset 0, the zeroed data,
   the heap and the stack at the top. Both segments begin at address 0. */
OUTPUT_FORMAT(elf32-i386)
ENTRY(_start)

STACK_SIZE = 0x2000;
DATA_SEGMENT_SIZE = 0x10000;

SECTIONS {
  .text 0 : AT(0) {
    *(.start)
    *(.text .text.*)
  }
  __code_size = SIZEOF(.text);
  __code_paragraphs = (__code_size + 15) / 16;

  .data 0 : AT(__code_paragraphs * 16) {
    *(.rodata .rodata.*)
    *(.data .data.*)
    . = ALIGN(16);
  }
  __data_size = SIZEOF(.data);

  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    . = ALIGN(16);
    __bss_end = .;
  }
  __heap_start = __bss_end;
  __stack_top = DATA_SEGMENT_SIZE - 16;
  __heap_end = __stack_top - STACK_SIZE;
  ASSERT(__heap_end > __heap_start + 0x2000, "the data segment holds no heap")
  ASSERT(__code_size <= 0x10000, "the code does not fit one segment")

  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.llvm_addrsig) *(.init_array*) *(.fini_array*) }
}
