import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import { fileURLToPath } from "node:url";

const root = fileURLToPath(new URL("./assets", import.meta.url));

export default defineConfig({
  root,
  publicDir: "public",
  base: "/",
  plugins: [react()],
  build: {
    outDir: fileURLToPath(new URL("./dist", import.meta.url)),
    emptyOutDir: true,
    assetsDir: "assets",
    chunkSizeWarningLimit: 4096,
    rollupOptions: {
      output: {
        entryFileNames: "assets/index-[hash].js",
        chunkFileNames: "assets/[name]-[hash].js",
        assetFileNames: "assets/[name]-[hash][extname]",
      },
    },
  },
  test: {
    root: fileURLToPath(new URL(".", import.meta.url)),
    include: ["engine/**/*.test.ts", "engine/**/*.test.tsx", "access/**/*.test.ts", "access/**/*.test.tsx", "documents/**/*.test.ts", "documents/**/*.test.tsx", "assets/**/*.test.ts", "assets/**/*.test.tsx"],
    environment: "node",
    setupFiles: ["./vitest.setup.ts"],
  },
});
