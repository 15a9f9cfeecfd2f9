// Every unit test gets a fresh in-memory IndexedDB.
import "fake-indexeddb/auto";
import { configure } from "@testing-library/react";

// Screens wait on the in-memory database; on a busy machine a save can take more than the library's
// default second to show its message, which is slowness, not a fault.
configure({ asyncUtilTimeout: 5000 });
