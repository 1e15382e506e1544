// UNBUILT: tests of the EMS and XMS drivers are written by their owner.
