// UNBUILT: tests of the row sink are written by its owner.
