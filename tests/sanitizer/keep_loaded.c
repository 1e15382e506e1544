/* Preloaded into the sanitizer pass's test processes: libraries opened at run time stay mapped
   until the process ends. SDL unloads the video and GL drivers it opened; memory those drivers
   keep would then show as leaks of no known module, which no suppression can name. Kept mapped,
   the leak checker sees what they still reach and names every library in its reports. */
int dlclose(void* handle) {
  (void)handle;
  return 0;
}
