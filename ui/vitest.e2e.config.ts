import { defineConfig } from "vitest/config";
import { fileURLToPath } from "node:url";

// Browser tests: headless Chromium against the built interface (ui/dist) served on loopback.
export default defineConfig({
  test: {
    root: fileURLToPath(new URL(".", import.meta.url)),
    include: ["e2e/**/*.e2e.ts"],
    environment: "node",
    testTimeout: 90_000,
    hookTimeout: 60_000,
    fileParallelism: false,
    // The page works asynchronously (database, 600 000-round hashes) on a shared machine.
    expect: { poll: { timeout: 15_000, interval: 50 } },
  },
});
